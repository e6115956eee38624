// Address books in the shapes of Google's, Apple's, Thunderbird's and
// Android's exports, through a card and its details and out again: every
// property comes back, compared as sets of normalised properties, apart
// from what the user changed on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/fixed_text.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"
#include "interchange/vcard_reader.h"
#include "interchange/vcard_writer.h"
#include "tests/interchange/support/normalised_properties.h"
#include "tests/interchange/support/through_cards.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using quillet::testing::fixture;
using testing::Entry;
using testing::entriesOf;
using testing::minus;
using testing::shown;
using testing::throughCards;

TEST(VCardRoundTrip, EverySourceGivesEveryPropertyBackInBothVersions) {
  for (const char* name : {"rich/google.vcf", "rich/apple.vcf", "rich/thunderbird.vcf", "rich/android.vcf"}) {
    const std::string text = fixture(name);
    const std::vector<Entry> before = entriesOf(text);
    for (VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
      const std::string exported = throughCards(text, version);
      const std::vector<Entry> after = entriesOf(exported);
      // The loop below indexes `after` by the positions of `before`, so a differing count has to
      // end the test here.
      ASSERT_EQ(after.size(), before.size()) << name;
      for (std::size_t i = 0; i < before.size(); ++i) {
        // An organisation's card may gain the N every vCard has and the mark
        // that lists it by company, a card without a UID its UID; nothing else.
        std::multiset<std::string> added = minus(after[i].properties, before[i].properties);
        // A UID may be added only where the source had none. An entry whose UID changed still
        // fails, with the old one in `lost` and the new one in `added`.
        const bool hadUid = std::any_of(before[i].properties.begin(), before[i].properties.end(),
                                        [](const std::string& p) { return p.starts_with(".UID:"); });
        // The leading "." stands for an empty group. Excusing an added N hides no changed one,
        // because the source's own N would then turn up in `lost`.
        std::erase_if(added, [&](const std::string& p) {
          return p.starts_with(".N:") || p.starts_with(".KIND:org") || p.starts_with(".X-ABSHOWAS:COMPANY") ||
                 (!hadUid && p.starts_with(".UID:"));
        });
        const std::multiset<std::string> lost = minus(before[i].properties, after[i].properties);
        EXPECT_TRUE(lost.empty() && added.empty())
            << name << " entry " << i << (version == VCardVersion::V40 ? " as 4.0" : " as 3.0") << "\nlost:\n"
            << shown(lost) << "added:\n" << shown(added) << "exported:\n" << exported;
        // Without a REV in the source, the export carries the fixed stamp from throughCards, and
        // there is nothing to compare it with.
        if (before[i].rev) EXPECT_EQ(after[i].rev, before[i].rev) << name << " entry " << i;
      }
    }
  }
}

// What an import into a card file and an export from it give, the card's
// details in the details file beside it: every property, each entry found
// by its FN (the export is in list order).
TEST(VCardRoundTrip, ThroughACardFileEverySourceGivesEveryPropertyBack) {
  // Keyed by the whole normalised FN property. Entries without an FN are left out and those
  // sharing one fall together, so a fixture's entries need distinct full names for each to be
  // compared.
  auto byName = [](const std::vector<Entry>& entries) {
    std::map<std::string, std::multiset<std::string>> out;
    for (const Entry& e : entries)
      for (const std::string& p : e.properties)
        if (p.starts_with(".FN:")) out[p] = e.properties;
    return out;
  };
  for (const char* name : {"rich/google.vcf", "rich/apple.vcf", "rich/thunderbird.vcf", "rich/android.vcf"}) {
    const std::string text = fixture(name);
    for (ExportFormat format : {ExportFormat::VCard30, ExportFormat::VCard40}) {
      // A new card file for every fixture and format, so no import meets the cards of an earlier
      // one.
      quillet::testing::TestCardFile file;
      const ImportOutcome in = importText(text, FileFormat::VCard, file.handle(), file.details, {81819, 4320001});
      ASSERT_TRUE(in.ok) << in.error;
      // A cut field would surface below as a lost property; checking here names the cause first.
      EXPECT_EQ(in.summary.cut, 0) << summaryText(in.summary);
      const ExportOutcome out = exportCards(file.handle(), file.details, format);
      ASSERT_TRUE(out.ok) << out.error;
      const auto before = byName(entriesOf(text)), after = byName(entriesOf(out.text));
      ASSERT_EQ(after.size(), before.size()) << name;
      for (const auto& [fn, properties] : before) {
        // Checked before after.at(fn), which throws when the name is missing.
        ASSERT_TRUE(after.contains(fn)) << name << " " << fn;
        std::multiset<std::string> added = minus(after.at(fn), properties);
        const bool hadUid = std::any_of(properties.begin(), properties.end(),
                                        [](const std::string& p) { return p.starts_with(".UID:"); });
        std::erase_if(added, [&](const std::string& p) {
          return p.starts_with(".N:") || p.starts_with(".KIND:org") || p.starts_with(".X-ABSHOWAS:COMPANY") ||
                 (!hadUid && p.starts_with(".UID:urn:uuid:"));  // minted by the import
        });
        const std::multiset<std::string> lost = minus(properties, after.at(fn));
        EXPECT_TRUE(lost.empty() && added.empty()) << name << " " << fn << "\nlost:\n"
                                                    << shown(lost) << "added:\n" << shown(added);
      }
    }
  }
}

// The contents with line `from` replaced by `to` (removed when empty).
std::function<void(cards::CardRecord&)> replacingLine(std::string from, std::string to) {
  // Captures copies, because the edit runs long after the arguments of replacingLine are gone.
  return [from, to](cards::CardRecord& r) {
    // throughCards calls the edit for every card. Without this return, the company card would fail
    // the check below for not having the line.
    if (quillet::testing::text(r.LASTNAME).empty()) return;  // the fixture's company card
    std::string contents = quillet::testing::text(r.CONTENTS), out;
    for (std::string_view line : splitLines(contents)) {
      const std::string_view kept = line == from ? std::string_view(to) : line;
      // Skipping an empty line is how a replacement by "" removes the line together with its line
      // break.
      if (kept.empty()) continue;
      out += (out.empty() ? "" : "\r\n") + std::string(kept);
    }
    // Guards the test case itself: if `from` no longer matches the fixture, the edit would change
    // nothing. The ASSERT leaves only this function, not the test that runs it.
    ASSERT_NE(out, contents) << "no line " << from;
    // The edited text has to fit the field, or the case would no longer test the edit it
    // describes.
    ASSERT_LE(out.size(), sizeof r.CONTENTS);
    base::assignFixed(r.CONTENTS, out);
  };
}

// Each case edits a card and lists exactly which properties vanish and which appear. The
// comparison is with the untouched source, so a property lost or altered anywhere else in that
// entry fails the case too.
TEST(VCardRoundTrip, WhatTheUserChangedOnTheCardIsWhatChanges) {
  struct Case {
    const char* what;
    std::size_t entry;
    std::function<void(cards::CardRecord&)> edit;
    std::vector<std::string> gone;   // normalised properties no longer written
    std::vector<std::string> added;  // and those written instead
  } cases[] = {
      {"an edited e-mail line keeps the address's parameters", 0,
       replacingLine("Email (Home): maria.home@example.com", "Email (Home): maria@new.example"),
       {".EMAIL;home:maria.home@example.com"}, {".EMAIL;home:maria@new.example"}},
      {"an e-mail with a label of its own keeps its group", 0,
       replacingLine("Email (Club): majo@club.example", "Email (Club): majo@chess.example"),
       {"item1.EMAIL:majo@club.example"}, {"item1.EMAIL:majo@chess.example"}},
      {"a removed address line removes the address", 0,
       replacingLine("Address (Home): 12 Elm Street, Springfield, IL, 62701, United States of America", ""),
       {".ADR;home:||12 Elm Street|Springfield|IL|62701|United States of America|"}, {}},
      {"a line the user adds is written as its property", 1,
       [](cards::CardRecord& r) {
         // Keeps the edit to the company card, which is entry 1.
         if (quillet::testing::text(r.COMPANY) != "Acme Plumbing") return;
         // Unlabelled text at the top comes out as the NOTE, while the "Web (Work)" line is
         // recognised by its label and comes out as a URL of type work.
         base::assignFixed(r.CONTENTS, "A note of the user's\r\n" + quillet::testing::text(r.CONTENTS) +
                                           "\r\nWeb (Work): https://acme.example");
       },
       {}, {".URL;work:https://acme.example", ".NOTE:A note of the user's"}},
      {"a changed phone is written anew", 0,
       [](cards::CardRecord& r) {
         // Work and Home Fax are repeated unchanged, so they must match their old properties and
         // show up in neither list. The edit also reaches the company card, but only entry 0 is
         // compared.
         base::assignFixed(r.PHONES, "Mobile: +1 555-0199\r\nWork: +1 555-0102\r\nHome Fax: +1 555-0103");
       },
       {".TEL;cell:+1 555-0101|"}, {".TEL;cell:+1 555-0199|"}},
      {"a renamed card has the new name; the old full name stays in the contents", 0,
       [](cards::CardRecord& r) {
         // The new N is made from the card's fields alone, so José, Dr. and PhD go from it. The
         // contents still hold the line "Name: María José Gonzalez-Ruiz"; since it no longer gives
         // the full name, which is now "María Ruiz", it is written as the last line of the note.
         base::assignFixed(r.LASTNAME, "Ruiz");
         // The list keys are derived from the name fields and have to be rebuilt after a change to
         // one of them.
         cards::BuildListKeys(r);
       },
       {".N:Gonzalez-Ruiz|María|José|Dr.|PhD|", ".FN:María José Gonzalez-Ruiz",
        ".NOTE:Met at the county fair.\nLikes green tea, not coffee."},
       {".N:Ruiz|María||||", ".FN:María Ruiz",
        ".NOTE:Met at the county fair.\nLikes green tea, not coffee.\nName: María José Gonzalez-Ruiz"}},
  };
  const std::string text = fixture("rich/google.vcf");
  const std::vector<Entry> entries = entriesOf(text);
  for (const Case& c : cases) {
    const std::multiset<std::string> before = entries[c.entry].properties;
    std::multiset<std::string> after = entriesOf(throughCards(text, VCardVersion::V30, c.edit))[c.entry].properties;
    // The fixture has no UID, and its company's card is marked as one in 3.0.
    std::erase_if(after, [](const std::string& p) { return p.starts_with(".UID:") || p.starts_with(".X-ABSHOWAS:"); });
    std::multiset<std::string> gone(c.gone.begin(), c.gone.end()), added(c.added.begin(), c.added.end());
    // Compared as text, so a failure prints the properties line by line. Both sides are sorted, so
    // the order within a case's lists does not matter.
    EXPECT_EQ(shown(minus(before, after)), shown(gone)) << c.what;
    EXPECT_EQ(shown(minus(after, before)), shown(added)) << c.what;
  }
}

// The contents mix the note with labelled lines made from other properties. Writing has to
// separate them again: the first two lines return as the NOTE and the labelled ones as their own
// properties, not as part of the note.
TEST(VCardRoundTrip, TheContentsShowTheReadableLinesAndTheNoteIsTheRest) {
  const ReadResult read = readVCards(fixture("rich/thunderbird.vcf"));
  ASSERT_EQ(read.contacts.size(), 1u);
  MappedCard m = cardFromContact(read.contacts[0]);
  EXPECT_EQ(quillet::testing::text(m.record.CONTENTS),
            "Semicolons; they separate nothing here.\r\nSecond line.\r\nName: Seán; Pádraig Ó Briain\r\n"
            "Nickname: Paddy\r\nEmail: sean@example.ie\r\nEmail (Work): s.obriain@work.example\r\n"
            "Email (Home): sean.home@example.ie\r\nEmail: paddy@old.example\r\n"
            "Address (Home): 1 Main Street, Galway, H91 X2Y3, Ireland\r\n"
            "Address (Work): Unit 7, Tech Park, Dublin, D02, Ireland\r\nTitle: Team lead; platform\r\n"
            "Web: https://sean.example.ie");  // the birthday and anniversary kept beside it
  // The UID is not shown on the card; the details carry it to the export.
  EXPECT_EQ(m.details.uid, "3b4d7a2e-5a1c-4f3e-9e1a-2c3d4e5f6a7b");
  std::string out;
  appendVCard(out, contactFromCard(m.record, m.details), VCardVersion::V40);
  // The line breaks on both sides make the search match a whole line. At 58 characters the NOTE
  // stays below the 75 octets at which vCard lines are folded, so it can be found in one piece.
  EXPECT_NE(out.find("\r\nNOTE:Semicolons; they separate nothing here.\\nSecond line.\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nFN:Seán; Pádraig Ó Briain\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nUID:3b4d7a2e-5a1c-4f3e-9e1a-2c3d4e5f6a7b\r\n"), std::string::npos) << out;
}

// The card has room only for the start of the note, so the full text must come back from the
// details. The result is then read a second time, to show that the trip is stable: the same note
// and the same card.
TEST(VCardRoundTrip, ALongNoteShowsItsStartAndIsWrittenWhole) {
  const ReadResult read = readVCards(fixture("rich/apple.vcf"));
  ASSERT_EQ(read.contacts.size(), 2u);
  const MappedCard m = cardFromContact(read.contacts[0]);
  const std::string contents = quillet::testing::text(m.record.CONTENTS);
  EXPECT_TRUE(contents.starts_with("Long note. We met at the harbour festival")) << contents;
  // Catches a mapping that cuts the note much earlier than it needs to.
  EXPECT_GT(contents.size(), 390u);
  std::string out;
  appendVCard(out, contactFromCard(m.record, m.details), VCardVersion::V40);
  const ReadResult back = readVCards(out);
  ASSERT_EQ(back.contacts.size(), 1u);
  EXPECT_EQ(back.contacts[0].note, read.contacts[0].note);
  // The lines past the contents were written as their properties and
  // read back as kept, not shown: the same card.
  MappedCard again = cardFromContact(back.contacts[0]);
  // The last check compares whole records, stamps included. They are copied over so that only the
  // mapped fields can make a difference.
  again.record.setCreated(m.record.created());
  again.record.setChanged(m.record.changed());
  // These single fields are checked first because a failure then shows the text that differs,
  // while the comparison of whole records only says that they are unequal.
  EXPECT_EQ(quillet::testing::text(again.record.CONTENTS), contents);
  EXPECT_EQ(quillet::testing::text(again.record.PHONES), quillet::testing::text(m.record.PHONES));
  EXPECT_EQ(quillet::testing::text(again.record.NAMEKEY), quillet::testing::text(m.record.NAMEKEY));
  EXPECT_EQ(quillet::testing::text(again.record.COMPANY), quillet::testing::text(m.record.COMPANY));
  EXPECT_TRUE(again.record == m.record);
}

// With neither name nor company, the address serves as the last name, so the card has something to
// be listed by. It stays in the contents as well, as an Email line.
TEST(VCardRoundTrip, AContactWithOnlyAnEmailAddressIsNamedByIt) {
  const ReadResult read = readVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\nEND:VCARD\r\n");
  ASSERT_EQ(read.contacts.size(), 1u);
  const MappedCard m = cardFromContact(read.contacts[0]);
  EXPECT_TRUE(m.listed);
  EXPECT_EQ(quillet::testing::text(m.record.LASTNAME), "ann@example.org");
  EXPECT_EQ(quillet::testing::text(m.record.CONTENTS), "Email: ann@example.org");
}

// Single text values leave ";" alone in 4.0 and escape it in 3.0; the
// parts of N, ADR and ORG are ";"-separated in both; "\;" is read in all.
TEST(VCardRoundTrip, SemicolonsAreEscapedWhereTheySeparateParts) {
  struct Case {
    VCardVersion version;
    const char* line;
  } cases[] = {
      {VCardVersion::V40, "FN:Seán; Pádraig"},
      {VCardVersion::V40, "NOTE:a;b\\nc"},
      {VCardVersion::V40, "TITLE:Lead; platform"},
      {VCardVersion::V40, "N:Ó\\;Briain;Seán;;;"},
      {VCardVersion::V40, "ORG:Smith\\; Sons;Sales"},
      {VCardVersion::V30, "FN:Seán\\; Pádraig"},
      {VCardVersion::V30, "NOTE:a\\;b\\nc"},
      {VCardVersion::V30, "TITLE:Lead\\; platform"},
  };
  // One 3.0 entry feeds all the cases, so the 4.0 lines also show that escapes needed only in 3.0
  // are dropped. In these literals "\\;" is a backslash and a semicolon in the file, and "\\n" a
  // backslash and an n, not a line break.
  const std::string in =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Seán\\; Pádraig\r\nN:Ó\\;Briain;Seán;;;\r\nORG:Smith\\; Sons;Sales\r\n"
      "TITLE:Lead\\; platform\r\nNOTE:a\\;b\\nc\r\nEND:VCARD\r\n";
  const ReadResult read = readVCards(in);
  ASSERT_EQ(read.contacts.size(), 1u);
  // Reading removes the escapes: the contact holds a plain ";" and, in the note, a real line feed.
  EXPECT_EQ(read.contacts[0].formattedName, "Seán; Pádraig");
  EXPECT_EQ(read.contacts[0].lastName, "Ó;Briain");
  EXPECT_EQ(read.contacts[0].note, "a;b\nc");
  const MappedCard m = cardFromContact(read.contacts[0]);
  for (const Case& c : cases) {
    std::string out;
    appendVCard(out, contactFromCard(m.record, m.details), c.version);
    // Searching with the line breaks around it keeps an unescaped line from being found within a
    // longer one.
    EXPECT_NE(out.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << c.line << "\n" << out;
    // And read back as the same text.
    const ReadResult back = readVCards(out);
    ASSERT_EQ(back.contacts.size(), 1u);
    EXPECT_EQ(back.contacts[0].formattedName, "Seán; Pádraig");
    EXPECT_EQ(back.contacts[0].note, "a;b\nc");
  }
}

// Sets TZ for the life of the object.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // The old value is copied at once, because the setenv that follows may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ for its local time conversions.
    tzset();
  }
  ~TimeZone() {
    // An empty old_ means TZ was not set before, so it is removed again, which is not the same as
    // setting it to an empty string. Being in the destructor, this also happens when an ASSERT
    // leaves the test early.
    old_ ? setenv("TZ", old_->c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// The three spellings name one moment: 14:00 at +02:00 and 21:00 at +0900 are both 12:00 UTC. Each
// must give the same local stamp, 21:00 in Tokyo, and be written as 12:00 UTC again.
TEST(VCardRoundTrip, RevIsTheMomentItNamesAndIsWrittenInUtc) {
  // A zone nine hours from UTC, so a conversion left out in either direction shows up as a wrong
  // hour.
  const TimeZone tokyo("Asia/Tokyo");
  for (const char* rev : {"REV:20260601T120000Z", "REV:2026-06-01T14:00:00+02:00", "REV:20260601T210000+0900"}) {
    const ReadResult read =
        readVCards(std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\n") + rev + "\r\nEND:VCARD\r\n");
    ASSERT_EQ(read.contacts.size(), 1u);
    ASSERT_TRUE(read.contacts[0].changed) << rev;
    EXPECT_EQ(formatStamp(*read.contacts[0].changed, StampStyle::Basic), "20260601T210000") << rev;  // Tokyo's time
    MappedCard m = cardFromContact(read.contacts[0]);
    // The stamp is put on the record by hand, as throughCards does, before the contact is made
    // from it.
    m.record.setChanged(*read.contacts[0].changed);
    // The same moment has two written forms: 4.0 without separators, 3.0 with dashes and colons.
    for (auto [version, written] : {std::pair{VCardVersion::V40, "\r\nREV:20260601T120000Z\r\n"},
                                    std::pair{VCardVersion::V30, "\r\nREV:2026-06-01T12:00:00Z\r\n"}}) {
      std::string out;
      appendVCard(out, contactFromCard(m.record, m.details), version);
      EXPECT_NE(out.find(written), std::string::npos) << rev << "\n" << out;
      const ReadResult back = readVCards(out);
      ASSERT_EQ(back.contacts.size(), 1u);
      // Reading the UTC form back in the same zone must give the original stamp, so repeated trips
      // do not shift it.
      EXPECT_EQ(back.contacts[0].changed, read.contacts[0].changed);
    }
  }
}

}  // namespace
}  // namespace quillet::interchange
