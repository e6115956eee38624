// Which card a contact is: its UID names the card that keeps it, a UID of
// ours names an older card only when that card has no UID yet and the same
// names and company, a CSV row is a card when all its card fields are; a
// contact without REV is older than any change here. Every card ends with
// a UID of its own, unique across card files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "clock/standard_date.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "interchange/stamp_text.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::makeCard;
using testing::TestCardFile;
using testing::text;

const cards::Stamp kNow{clock::standardDate(2026, 12, 24), clock::standardTime(18, 0, 0, 0)};
const cards::Stamp kChanged{clock::standardDate(2025, 5, 1), clock::standardTime(12, 0, 0, 0)};
const cards::Stamp kAmes{clock::standardDate(2024, 3, 1), clock::standardTime(9, 0, 0, 1)};
const cards::Stamp kBell{clock::standardDate(2024, 3, 1), clock::standardTime(9, 0, 0, 2)};
const cards::Stamp kCole{clock::standardDate(2024, 3, 1), clock::standardTime(9, 0, 0, 3)};

constexpr const char* kLater = "REV:20260101T000000Z\r\n";
constexpr const char* kEarlier = "REV:20240101T000000Z\r\n";

// `n` is "Last;First".
std::string vcard(const std::string& n, const std::string& uid, const std::string& more = "") {
  const std::size_t semicolon = n.find(';');
  const std::string fn = n.substr(semicolon + 1) + " " + n.substr(0, semicolon);
  return "BEGIN:VCARD\r\nVERSION:4.0\r\nN:" + n + ";;;\r\nFN:" + fn + "\r\n" +
         (uid.empty() ? "" : "UID:" + uid + "\r\n") + more + "NOTE:from the import\r\nEND:VCARD\r\n";
}

std::string ours(cards::Stamp s) { return *uidForCreated(s); }

// Ames: an older card without UID. Bell: a UID minted here. Cole: a UID
// read from another address book.
void fill(TestCardFile& file) {
  file.add({makeCard("Ames", "Al", "", 0, "", "", "", kAmes, kChanged),
            makeCard("Bell", "Bo", "", 0, "", "", "", kBell, kChanged),
            makeCard("Cole", "Cy", "", 0, "", "", "", kCole, kChanged)});
  cards::CardDetails bell, cole;
  bell.uid = "urn:uuid:0b5ba0f0-3c43-4c0e-9d0b-6a7c7c1e5a01";
  cole.uid = "thunderbird-cole-17";
  ASSERT_TRUE(file.details.put(kBell, bell).ok());
  ASSERT_TRUE(file.details.put(kCole, cole).ok());
}

TEST(ImportIdentity, AContactUpdatesTheCardItsUidNamesOnlyWhenItIsLater) {
  const struct {
    const char* what;
    std::string entry;
    int added, updated;
    const char* updatedName;  // the card whose contents the import gave
    std::string newUid;       // the added card's UID ("minted" for one of ours)
  } cases[] = {
      {"an older card by its stamp and names", vcard("Ames;Al", ours(kAmes), kLater), 0, 1, "Ames, Al", ""},
      {"the stamp of an older card, other names", vcard("Ames;Alice", ours(kAmes), kLater), 1, 0, "",
       ours(kAmes)},
      {"the stamp of a card with a UID", vcard("Bell;Bo", ours(kBell), kLater), 1, 0, "", ours(kBell)},
      {"a foreign UID kept here", vcard("Cole;Cyril", "thunderbird-cole-17", kLater), 0, 1, "Cole, Cyril", ""},
      {"a foreign UID, earlier", vcard("Cole;Cyril", "thunderbird-cole-17", kEarlier), 0, 0, "", ""},
      {"a foreign UID without REV", vcard("Cole;Cyril", "thunderbird-cole-17"), 0, 0, "", ""},
      {"a UID minted here", vcard("Bell;Bob", "urn:uuid:0b5ba0f0-3c43-4c0e-9d0b-6a7c7c1e5a01", kLater), 0, 1,
       "Bell, Bob", ""},
      {"a UID no card has", vcard("Dale;Di", "google-dale-1", kLater), 1, 0, "", "google-dale-1"},
      {"no UID", vcard("Ames;Al", "", kLater), 1, 0, "", "minted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestCardFile file;
    fill(file);
    ImportOutcome out = importText(c.entry, FileFormat::VCard, file.handle(), file.details, kNow);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.summary.added, c.added);
    EXPECT_EQ(out.summary.updated, c.updated);
    std::string updated;
    for (const cards::CardRecord& r : file.records()) {
      if (text(r.CONTENTS) == "from the import" && r.created() <= kCole) updated = text(r.NAMEKEY);
      if (r.created() <= kCole) continue;
      cards::CardDetails d;
      ASSERT_TRUE(file.details.read(r.created(), d).ok());
      if (c.newUid == "minted")
        EXPECT_TRUE(d.uid.starts_with("urn:uuid:")) << d.uid;
      else
        EXPECT_EQ(d.uid, c.newUid);
    }
    EXPECT_EQ(updated, c.updatedName);
  }
}

TEST(ImportIdentity, TheSameFileTwiceAddsNothingAndItsUidsGoBackOut) {
  const std::string thunderbird = vcard("Ames;Al", "tb-1", kEarlier) + vcard("Bell;Bo", "tb-2", kEarlier) +
                                  vcard("Ames;Al", "tb-3", kEarlier);  // two people of one name
  TestCardFile file;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ImportOutcome out = importText(thunderbird, FileFormat::VCard, file.handle(), file.details, kNow);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.summary.added, round == 0 ? 3 : 0);
    EXPECT_EQ(file.records().size(), 3u);
  }
  ExportOutcome exported = exportCards(file.handle(), file.details, ExportFormat::VCard40);
  ASSERT_TRUE(exported.ok) << exported.error;
  for (const char* uid : {"UID:tb-1\r\n", "UID:tb-2\r\n", "UID:tb-3\r\n"})
    EXPECT_NE(exported.text.find(uid), std::string::npos) << uid << " not written back";
}

TEST(ImportIdentity, ACsvRowIsACardWhenAllItsCardFieldsAre) {
  TestCardFile file;
  const std::string csv = "Last Name,First Name,Notes\r\nAmes,Al,met in May\r\nBell,Bo,\r\nAmes,Al,met in May\r\n";
  ImportOutcome first = importText(csv, FileFormat::Csv, file.handle(), file.details, kNow);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.summary.added, 2) << "the repeated row is the card of the first";
  const std::string changed = "Last Name,First Name,Notes\r\nAmes,Al,met in June\r\nBell,Bo,\r\n";
  ImportOutcome second = importText(changed, FileFormat::Csv, file.handle(), file.details, kNow);
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.summary.added, 1) << "a row that differs is a card of its own";
  EXPECT_EQ(second.summary.passedOver, 1);
  EXPECT_EQ(file.records().size(), 3u);
}

// Two different 300-card address books imported into two new card files a
// second apart: no UID is shared, and one file's export brings 300 new
// cards into the other without touching one of its own.
TEST(ImportIdentity, FilesImportedASecondApartShareNoUid) {
  auto book = [](const std::string& prefix) {
    std::string csv = "Last Name,First Name\r\n";
    for (int i = 0; i < 300; ++i) csv += prefix + std::to_string(i) + ",Person\r\n";
    return csv;
  };
  TestCardFile a("a.qlt"), b("b.qlt");
  const cards::Stamp oneSecondLater{kNow.date, kNow.time + 100};
  ASSERT_TRUE(importText(book("Alpha"), FileFormat::Csv, a.handle(), a.details, kNow).ok);
  ASSERT_TRUE(importText(book("Beta"), FileFormat::Csv, b.handle(), b.details, oneSecondLater).ok);
  auto uids = [](TestCardFile& file) {
    std::set<std::string> out;
    for (const cards::CardRecord& r : file.records()) {
      cards::CardDetails d;
      EXPECT_TRUE(file.details.read(r.created(), d).ok());
      EXPECT_TRUE(out.insert(d.uid).second) << "repeated in one file: " << d.uid;
    }
    return out;
  };
  const std::set<std::string> inA = uids(a), inB = uids(b);
  ASSERT_EQ(inA.size(), 300u);
  ASSERT_EQ(inB.size(), 300u);
  std::vector<std::string> shared;
  std::set_intersection(inA.begin(), inA.end(), inB.begin(), inB.end(), std::back_inserter(shared));
  EXPECT_TRUE(shared.empty()) << shared.size() << " shared, such as " << shared.front();

  const ExportOutcome fromA = exportCards(a.handle(), a.details, ExportFormat::VCard40);
  ASSERT_TRUE(fromA.ok) << fromA.error;
  const ImportOutcome intoB = importText(fromA.text, FileFormat::VCard, b.handle(), b.details, kNow);
  ASSERT_TRUE(intoB.ok) << intoB.error;
  EXPECT_EQ(intoB.summary.added, 300);
  EXPECT_EQ(intoB.summary.updated, 0);
  EXPECT_EQ(b.records().size(), 600u);
}

// A group vCard is no card: its name goes to its members' categories (a
// member may come after it), the card's own category when it has none,
// else its details; the summary names the group and the members not found.
TEST(ImportIdentity, AGroupsNameGoesToItsMembersCategories) {
  const std::string apple = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Friends\r\nFN:Friends\r\n"
                            "X-ADDRESSBOOKSERVER-KIND:group\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:A-1\r\n"
                            "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:B-2\r\nX-ADDRESSBOOKSERVER-MEMBER:urn:uuid:gone\r\n"
                            "END:VCARD\r\n";
  const std::string v4 = "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Choir\r\nMEMBER:urn:uuid:c-3\r\n"
                         "END:VCARD\r\n";
  const std::string book = apple + vcard("Ames;Al", "A-1") + vcard("Bell;Bo", "B-2", "CATEGORIES:Work\r\n") +
                           vcard("Cole;Cy", "urn:uuid:c-3") + v4;
  TestCardFile file;
  ImportOutcome out = importText(book, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.summary.added, 3) << "a group is no card";
  EXPECT_EQ(out.summary.groups, 2);
  const std::string summary = summaryText(out.summary);
  EXPECT_NE(summary.find("Groups: 2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("line 1: group \"Friends\": its name went to the categories of 2 cards; 1 member not found"),
            std::string::npos)
      << summary;
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> cards;
  for (const cards::CardRecord& r : file.records()) {
    cards::CardDetails d;
    ASSERT_TRUE(file.details.read(r.created(), d).ok());
    cards[text(r.NAMEKEY)] = {text(r.CATEGORY), d.properties};
  }
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards["Ames, Al"].first, "Friends");
  EXPECT_EQ(cards["Bell, Bo"].first, "Work");
  const auto& bell = cards["Bell, Bo"].second;
  EXPECT_NE(std::find(bell.begin(), bell.end(), "CATEGORIES:Friends"), bell.end()) << "kept in the details";
  EXPECT_EQ(cards["Cole, Cy"].first, "Choir");
}

}  // namespace
}  // namespace quillet::interchange
