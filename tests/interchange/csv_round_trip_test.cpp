// Outlook's and Google's CSV exports through cards and out again: as CSV
// every value of the source row comes back, however long the row; as a
// vCard the e-mail, title, birthday and web columns are their properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "interchange/card_mapping.h"
#include "interchange/csv.h"
#include "interchange/csv_contacts.h"
#include "interchange/vcard_writer.h"
#include "interchange/text_codec.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using quillet::testing::fixture;

// Columns whose values say nothing about the person, left out on import.
const std::set<std::string> kBookkeeping = {"e-mail type",   "e-mail 2 type", "e-mail display name",
                                            "priority",      "private",       "sensitivity",
                                            "e-mail 1 - type", "e-mail 2 - type", "address 1 - street",
                                            "address 1 - city", "address 1 - postal code", "address 1 - country",
                                            "group membership"};

bool placeholder(std::string_view v) { return v == "0/0/00" || v == "Unspecified"; }

// The cards the CSV file makes, with their details.
std::vector<MappedCard> cardsOf(const std::string& csv) {
  const ReadResult read = readCsvContacts(csv);
  EXPECT_FALSE(read.error);
  std::vector<MappedCard> out;
  for (const Contact& c : read.contacts) {
    out.push_back(cardFromContact(c));
    out.back().record.setCreated({81819, 4320001});
    out.back().record.setChanged({81819, 4320001});
  }
  return out;
}

TEST(CsvRoundTrip, EveryValueOfARowComesBackInTheCsvExport) {
  for (const char* name : {"rich/outlook.csv", "rich/google.csv"}) {
    const std::string source = fixture(name);
    std::vector<CsvRow> rows;
    ASSERT_FALSE(readCsv(source, rows));
    const std::vector<MappedCard> cards = cardsOf(source);
    ASSERT_EQ(cards.size() + 1, rows.size()) << name;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      std::string exported;
      appendCsvContact(exported, contactFromCard(cards[i].record, cards[i].details));
      // A field too long for the card is cut there, and the import says so.
      auto cut = [&](std::string_view field) {
        return std::find(cards[i].cut.begin(), cards[i].cut.end(), field) != cards[i].cut.end();
      };
      for (std::size_t col = 0; col < rows[i + 1].fields.size(); ++col) {
        const std::string header = base::lowerAscii(rows[0].fields[col]);
        const std::string& value = rows[i + 1].fields[col];
        if (kBookkeeping.contains(header) || placeholder(value)) continue;
        if (header == "company" && cut("Company")) continue;
        // Lists and lines of a value each come back, the lines of an
        // address joined by ", ".
        for (std::string_view item : splitLines(value))
          for (std::string_view part : {item})
            for (std::size_t at = 0; at <= part.size();) {
              std::size_t end = part.find(" ::: ", at);
              if (end == std::string_view::npos) end = part.size();
              std::string_view one = trimmed(part.substr(at, end - at));
              if (header == "categories") {
                // Outlook's ";" list.
                for (std::size_t s = 0; s <= one.size();) {
                  std::size_t e = one.find(';', s);
                  if (e == std::string_view::npos) e = one.size();
                  EXPECT_NE(exported.find(std::string(one.substr(s, e - s))), std::string::npos)
                      << name << " row " << i + 1 << " " << header;
                  s = e + 1;
                }
              } else if (!one.empty()) {
                EXPECT_NE(exported.find(std::string(one)), std::string::npos)
                    << name << " row " << i + 1 << " " << header << ": " << one << "\n" << exported;
              }
              at = end + 5;
            }
      }
    }
  }
}

TEST(CsvRoundTrip, EmailTitleBirthdayAndWebColumnsAreTheirPropertiesInAVCard) {
  struct Case {
    const char* file;
    std::size_t row;
    std::vector<std::string> properties;  // lines the vCard holds
  } cases[] = {
      {"rich/outlook.csv", 0,
       {"EMAIL:zoe@work.example", "EMAIL:zoe@home.example", "EMAIL:zoe.vdb@club.example", "TITLE:Regional Director",
        "BDAY:1979-03-14", "ANNIVERSARY:2005-06-18", "URL:https://harbour-rhine.example"}},
      {"rich/google.csv", 0,
       {"EMAIL;TYPE=home:xiaolong@example.cn", "EMAIL;TYPE=home:bruce@example.cn", "EMAIL;TYPE=work:li.xl@films.example",
        "TITLE:Director", "BDAY:1940-11-27", "NICKNAME:Bruce", "item1.URL:https://films.example/bruce",
        "ADR;TYPE=home:;;Chaoyang Road 1\\, Beijing 100020\\, China;;;;"}},
  };
  for (const Case& c : cases) {
    const std::vector<MappedCard> cards = cardsOf(fixture(c.file));
    ASSERT_GT(cards.size(), c.row);
    std::string out;
    appendVCard(out, contactFromCard(cards[c.row].record, cards[c.row].details), VCardVersion::V40);
    // What did not fit the card is written all the same, marked as not shown there.
    for (std::size_t at; (at = out.find(";X-QUILLET-HIDDEN=1")) != std::string::npos;) out.erase(at, 19);
    for (const std::string& p : c.properties)
      EXPECT_NE(out.find("\r\n" + p + "\r\n"), std::string::npos) << c.file << ": " << p << "\n" << out;
    const std::size_t note = out.find("\r\nNOTE:");
    ASSERT_NE(note, std::string::npos) << out;
    const std::string noteLine = out.substr(note, out.find("\r\n", note + 2) - note);
    EXPECT_EQ(noteLine.find("Email"), std::string::npos) << noteLine;
  }
}

}  // namespace
}  // namespace quillet::interchange
