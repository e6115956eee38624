// The vCard reader with the mapping to card records, on files in the shapes
// that address books and phones write, and on broken input.
#include "interchange/vcard_reader.h"

#include <gtest/gtest.h>

#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::fixture;
using testing::text;

// The failure message may dereference r.error because gtest evaluates it only when the expectation
// fails, which is when there is an error.
std::vector<MappedCard> cardsOf(const ReadResult& r) {
  EXPECT_FALSE(r.error) << r.error->line << ": " << r.error->text;
  std::vector<MappedCard> out;
  for (const Contact& c : r.contacts) out.push_back(cardFromContact(c));
  return out;
}

TEST(VCardReader, GoogleContacts) {
  ReadResult r = readVCards(fixture("google_contacts.vcf"));
  std::vector<MappedCard> cards = cardsOf(r);
  ASSERT_EQ(cards.size(), 2u);
  const cards::CardRecord& maria = cards[0].record;
  // The key joins last name, first name and, in parentheses, the company.
  EXPECT_EQ(text(maria.NAMEKEY), "Gonzalez, Maria (Northwind Traders)");
  EXPECT_EQ(maria.LISTBYCOMPANY, 0);
  EXPECT_EQ(text(maria.PHONES), "Mobile: +1 555-0101\r\nWork: +1 555-0102");
  EXPECT_EQ(text(maria.CATEGORY), "Friends");  // the system group left out
  // The note comes first, then a labelled line for each thing that has no field of its own.
  // CATEGORY holds a single category, so the second one, Book club, becomes a line here.
  EXPECT_EQ(text(maria.CONTENTS),
            "Met at the county fair.\r\nLikes green tea, not coffee.\r\n"
            "Categories: Book club\r\n"
            "Email (Home): maria.gonzalez@example.com\r\n"
            "Address (Home): 12 Elm Street, Springfield, IL, 62701, United States of America\r\n"
            "Title: Buyer\r\nBirthday: 1985-04-12\r\nWeb: https://example.com/maria");
  EXPECT_FALSE(r.contacts[0].created);  // no UID of ours: a new card

  const cards::CardRecord& acme = cards[1].record;
  // A contact with a company and no person has a blank name key and is listed by company.
  EXPECT_EQ(text(acme.COMPANYKEY), "Acme Plumbing");
  EXPECT_EQ(text(acme.NAMEKEY), "");
  EXPECT_EQ(acme.LISTBYCOMPANY, 1);
  EXPECT_EQ(text(acme.CATEGORY), "");
}

TEST(VCardReader, AppleContacts) {
  ReadResult r = readVCards(fixture("apple_contacts.vcf"));
  std::vector<MappedCard> cards = cardsOf(r);
  ASSERT_EQ(cards.size(), 2u);
  const cards::CardRecord& joerg = cards[0].record;
  EXPECT_EQ(text(joerg.LASTNAME), "Müller");
  EXPECT_EQ(text(joerg.COMPANY), "Café Lumière");
  EXPECT_EQ(text(joerg.PHONES),
            "Mobile: +49 171 1234567\r\nOffice: +49 30 1234567\r\nHome Fax: +49 30 7654321");
  // The name fields have no place for "Dr.", so the full name is kept as a Name line. Maria's card
  // above has no such line, because her name fields say it all.
  EXPECT_EQ(text(joerg.CONTENTS),
            "Name: Dr. Jörg Müller\r\nDepartment: Kitchen\r\nEmail (Work): joerg@example.de\r\n"
            "Address (Home): Hauptstraße 5, Berlin, 10115, Germany");  // photo passed over
  ASSERT_TRUE(r.contacts[0].changed);
  EXPECT_FALSE(r.contacts[0].created);  // Apple's own UID names no created stamp
  EXPECT_EQ(cards[1].record.LISTBYCOMPANY, 1);
  EXPECT_EQ(text(cards[1].record.COMPANYKEY), "Riverside Clinic");
}

TEST(VCardReader, Thunderbird) {
  std::vector<MappedCard> cards = cardsOf(readVCards(fixture("thunderbird.vcf")));
  ASSERT_EQ(cards.size(), 1u);
  const cards::CardRecord& c = cards[0].record;
  EXPECT_EQ(text(c.NAMEKEY), "Dubois, Élodie");
  EXPECT_EQ(text(c.PHONES),
            "Work: +33 1 23 45 67 89\r\nMobile: +33 6 12 34 56 78\r\nHome: +33-1-98-76-54-32");
  // The long note comes back as one line, with its ";" as plain text.
  EXPECT_EQ(text(c.CONTENTS),
            "Une longue note qui dépasse largement la largeur d'une ligne et qui doit donc être "
            "repliée sur plusieurs lignes; fin.\r\nEmail: elodie@example.fr");
}

TEST(VCardReader, AndroidQuotedPrintable) {
  ReadResult r = readVCards(fixture("android.vcf"));
  std::vector<MappedCard> cards = cardsOf(r);
  ASSERT_EQ(cards.size(), 2u);
  const cards::CardRecord& jan = cards[0].record;
  EXPECT_EQ(text(jan.NAMEKEY), "Škoda, Jan");
  EXPECT_EQ(text(jan.PHONES), "Mobile: +420601234567\r\nHome: +420 212 345 678");
  // The line break inside the note becomes CRLF, the line end used throughout the contents.
  EXPECT_EQ(text(jan.CONTENTS), "První řádek\r\nDruhý řádek\r\nEmail (Home): jan.skoda@example.cz");
  EXPECT_EQ(text(cards[1].record.NAMEKEY), "+1 555 0199");  // only a number: listed by it
  EXPECT_TRUE(r.passedOver.empty());
}

// Either KIND:org or X-ABShowAs:COMPANY marks an organisation. Without an ORG the full name
// becomes the company and nothing is left for the contents; with one, ORG is the company and a
// differing full name stays as a Name line.
TEST(VCardReader, AnOrganisationWithoutANameIsListedByItsCompany) {
  const struct {
    std::string lines, company, contents;
  } cases[] = {
      {"KIND:org\r\nFN:Acme Tools\r\n", "Acme Tools", ""},
      {"KIND:org\r\nFN:Acme\r\nORG:Acme Tools Ltd\r\n", "Acme Tools Ltd", "Name: Acme"},
      {"X-ABShowAs:COMPANY\r\nN:;;;;\r\nFN:Blue Harbor\r\nORG:Blue Harbor Logistics\r\n",
       "Blue Harbor Logistics", "Name: Blue Harbor"},
  };
  for (const auto& c : cases) {
    std::vector<MappedCard> cards = cardsOf(readVCards("BEGIN:VCARD\r\nVERSION:4.0\r\n" + c.lines + "END:VCARD\r\n"));
    ASSERT_EQ(cards.size(), 1u) << c.lines;
    const cards::CardRecord& r = cards[0].record;
    EXPECT_EQ(text(r.NAMEKEY), "") << c.lines;
    EXPECT_EQ(text(r.COMPANYKEY), c.company) << c.lines;
    EXPECT_EQ(r.LISTBYCOMPANY, 1) << c.lines;
    EXPECT_EQ(text(r.CONTENTS), c.contents) << c.lines;
  }
}

TEST(VCardReader, VCard21In8BitWindowsText) {
  // The N line names no character set and its byte FC cannot occur in UTF-8, yet the 2.1 entry is
  // read as Windows text and not passed over. The NOTE line names its own set. The literal is
  // split after \xDF because the "e" that follows would otherwise be read as another hex digit.
  std::vector<MappedCard> cards =
      cardsOf(readVCards("BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xFCller;J\xF6rg\r\nNOTE;CHARSET=ISO-8859-1:"
                         "Stra\xDF" "e\r\nEND:VCARD\r\n"));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(text(cards[0].record.NAMEKEY), "Müller, Jörg");
  EXPECT_EQ(text(cards[0].record.CONTENTS), "Straße");
}

// The second TYPE is a single blank. It must neither replace the label "Work" nor add an empty one
// to it.
TEST(VCardReader, ATypeOfBlanksLabelsNothing) {
  ReadResult r = readVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Adams\r\nN:Adams;Ann;;;\r\n"
                            "TEL;TYPE=WORK;TYPE= :555\r\nEND:VCARD\r\n");
  std::vector<MappedCard> cards = cardsOf(r);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(text(cards[0].record.PHONES), "Work: 555");
}

TEST(VCardReader, BrokenEntriesArePassedOverWithTheirLine) {
  const std::string good = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Good One\r\nEND:VCARD\r\n";
  // Each line has 4007 bytes, 7 of them the name and the line end. The margin of 1/256 above the
  // limit outweighs those 7, so the entry is too large even if only the note text is counted.
  std::string manyLines;  // each short, together more than one entry may hold
  while (manyLines.size() <= kMaxEntryBytes + (kMaxEntryBytes >> 8)) manyLines += "NOTE:" + std::string(4000, 'x') + "\r\n";
  const struct {
    std::string what, text;
    int line;
  } cases[] = {
      {"no END before the next", "BEGIN:VCARD\r\nFN:A B\r\n" + good, 1},
      {"no END at the end", good + "BEGIN:VCARD\r\nFN:A B\r\n", 5},
      {"invalid UTF-8", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A \xC3\x28\r\nEND:VCARD\r\n" + good, 3},
      {"overlong UTF-8", "BEGIN:VCARD\r\nFN:\xC0\xAF\r\nEND:VCARD\r\n" + good, 2},
      {"not a property", "BEGIN:VCARD\r\nFN:A\r\njust words\r\nEND:VCARD\r\n" + good, 3},
      {"unknown character set", "BEGIN:VCARD\r\nFN;CHARSET=KOI8-R:x\r\nEND:VCARD\r\n" + good, 2},
      {"megabytes of lines", "BEGIN:VCARD\r\n" + manyLines + "END:VCARD\r\n" + good, 1},
  };
  // A fault on a certain line is reported at that line; a missing END or an entry that is too
  // large is reported at the entry's BEGIN.
  for (const auto& c : cases) {
    ReadResult r = readVCards(c.text);
    ASSERT_FALSE(r.error) << c.what;
    // The count of entries read includes the one passed over.
    EXPECT_EQ(r.read, 2) << c.what;
    ASSERT_EQ(r.contacts.size(), 1u) << c.what;
    EXPECT_EQ(r.contacts[0].formattedName, "Good One") << c.what;
    ASSERT_EQ(r.passedOver.size(), 1u) << c.what;
    EXPECT_EQ(r.passedOver[0].line, c.line) << c.what;
  }
}

TEST(VCardReader, FilesThatAreNoAddressBookAreErrors) {
  const struct {
    std::string what, text;
    int line;
  } cases[] = {
      {"empty", "", 1},
      {"no vCard", "Name,Phone\r\nA,1\r\n", 1},
      {"text between", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nstray\r\n", 4},
      {"a line of megabytes", "BEGIN:VCARD\r\nNOTE:" + std::string(5 << 20, 'x') + "\r\nEND:VCARD\r\n", 2},
  };
  for (const auto& c : cases) {
    ReadResult r = readVCards(c.text);
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_EQ(r.error->line, c.line) << c.what;
  }
}

}  // namespace
}  // namespace quillet::interchange
