// Import into and export from real card files: round trips through each
// format, matching by created stamp, fresh stamps, the summary, failures.
#include "interchange/card_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cards/change_exchange.h"
#include "clock/standard_date.h"
#include "interchange/card_export.h"
#include "interchange/card_file_scan.h"
#include "interchange/exchange_files.h"
#include "storage/os/fault_file_system.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::makeCard;
using testing::TestCardFile;
using testing::text;

const cards::Stamp kNow{clock::standardDate(2026, 12, 24), clock::standardTime(18, 0, 0, 0)};

cards::Stamp stamp(int day, int hundredths) {
  return {clock::standardDate(2024, 3, day), clock::standardTime(9, 15, 30, hundredths)};
}

// Cards that test every field and the awkward characters of each format.
std::vector<cards::CardRecord> variedCards() {
  return {
      makeCard("Smith", "John", "Acme; Sons", 1, "Home: (555) 010-1000\r\nWork Fax: 555,0101", "Work",
               "Line one, with comma\r\n\"Quoted\"; semi\\colon\r\n  indented", stamp(1, 7), stamp(9, 93)),
      makeCard("Müller", "Jörg", "Café Lumière", 0, "Office: +49 30 1234567\r\n0171 7654321", "Família, a",
               "Straße 5", stamp(2, 0), stamp(2, 0)),
      makeCard("", "", "Riverside Clinic", 1, "Mobile: 1", "", "", stamp(3, 50), stamp(4, 1)),
      // A category of the user's named as one of Google's system groups.
      makeCard("", "Cher", "", 0, "", "starred", std::string(400, 'x'),
               {clock::standardDate(2024, 3, 5), 1}, {clock::standardDate(2024, 3, 5), 1}),
  };
}

std::vector<cards::CardRecord> byCreated(std::vector<cards::CardRecord> cards) {
  // std::sort may swap equal elements, so the order is only definite while the created stamps
  // differ.
  std::sort(cards.begin(), cards.end(),
            [](const cards::CardRecord& a, const cards::CardRecord& b) { return a.created() < b.created(); });
  return cards;
}

// Both vCard versions are read as the same FileFormat; the importer is not told which one was
// written.
FileFormat fileFormat(ExportFormat f) { return f == ExportFormat::Csv ? FileFormat::Csv : FileFormat::VCard; }

TEST(CardImport, RoundTripsGiveBackEveryFieldAndStamp) {
  for (ExportFormat format : {ExportFormat::VCard40, ExportFormat::VCard30, ExportFormat::Csv}) {
    SCOPED_TRACE(static_cast<int>(format));
    TestCardFile from;
    std::vector<cards::CardRecord> cards = variedCards();
    cards::CardRecord deleted = cards[0];
    deleted.DELETED = 1;
    cards::CardRecord unlisted = makeCard("", "", "Hidden Co", 0, "", "", "", stamp(6, 0), stamp(6, 0));
    from.add({cards[0], cards[1], deleted, cards[2], unlisted, cards[3]});

    ExportOutcome exported = exportCards(from.handle(), from.details, format);
    ASSERT_TRUE(exported.ok) << exported.error;
    EXPECT_EQ(exported.exported, 4);  // live and listed only

    TestCardFile to("copy.qlt");
    ImportOutcome imported =
        importText(exported.text, fileFormat(format), to.handle(), to.details, kNow);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.summary.added, 4);
    EXPECT_EQ(imported.summary.cut, 0);
    std::vector<cards::CardRecord> back = byCreated(to.records());
    std::vector<cards::CardRecord> want = byCreated(cards);
    ASSERT_EQ(back.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE(back[i] == want[i]) << text(want[i].NAMEKEY) << text(want[i].COMPANYKEY) << "\n"
                                      << text(back[i].PHONES) << "|" << text(back[i].CONTENTS) << "|"
                                      << text(back[i].CATEGORY);

    // Again, into the copy or the file it came from: matched, not doubled.
    for (TestCardFile* target : {&to, &from}) {
      ImportOutcome again = importText(exported.text, fileFormat(format), target->handle(), target->details, kNow);
      ASSERT_TRUE(again.ok) << again.error;
      EXPECT_EQ(again.summary.added, 0);
      EXPECT_EQ(again.summary.passedOver, 4);
    }
    EXPECT_EQ(to.records().size(), 4u);
  }
}

TEST(CardImport, ExportsInListOrderAndByCategory) {
  TestCardFile file;
  file.add(variedCards());
  ExportOutcome all = exportCards(file.handle(), file.details, ExportFormat::Csv);
  ASSERT_TRUE(all.ok);
  // ", Cher" sorts before the letters; John Smith comes first under "Acme".
  const std::size_t cher = all.text.find("\r\n,Cher"), jorg = all.text.find("Müller"),
                    clinic = all.text.find("Riverside"), john = all.text.find("Smith");
  EXPECT_LT(cher, john);
  EXPECT_LT(john, jorg);
  EXPECT_LT(jorg, clinic);
  ExportOutcome work = exportCards(file.handle(), file.details, ExportFormat::VCard40, {"Work", std::nullopt});
  ASSERT_TRUE(work.ok);
  EXPECT_EQ(work.exported, 1);
  EXPECT_NE(work.text.find("FN:John Smith"), std::string::npos);
  ExportOutcome clinicOnly = exportCards(file.handle(), file.details, ExportFormat::VCard40, {"", std::nullopt});
  EXPECT_NE(clinicOnly.text.find("KIND:org"), std::string::npos);  // a card without a name
  // The rows of a tab by their record positions.
  std::set<std::uint32_t> picked;
  std::string error;
  ASSERT_TRUE(scanCardFile(file.declaration, [&](std::uint32_t record, bool) {
    if (text(file.record.FIRSTNAME) == "Cher" || text(file.record.LASTNAME) == "Müller") picked.insert(record);
  }, error));
  ExportOutcome rows = exportCards(file.handle(), file.details, ExportFormat::VCard30, {std::nullopt, picked});
  EXPECT_EQ(rows.exported, 2);
  EXPECT_NE(rows.text.find("FN:Cher"), std::string::npos);
  EXPECT_NE(rows.text.find("FN:Jörg Müller"), std::string::npos);
}

TEST(CardImport, ExportsInTheCollationOrderOfTheTestsLocale) {
  // LC_ALL=C.UTF-8: the root order, the card list's; bytes would put
  // "van der Berg" after "Young" and Ångström and 李 after Zimmer.
  TestCardFile file;
  file.add({makeCard("Young", "Ann", "", 0, "", "", "", stamp(1, 0), stamp(1, 0)),
            makeCard("李", "小龙", "", 0, "", "", "", stamp(2, 0), stamp(2, 0)),
            makeCard("van der Berg", "Anna", "", 0, "", "", "", stamp(3, 0), stamp(3, 0)),
            makeCard("Zimmer", "Di", "", 0, "", "", "", stamp(4, 0), stamp(4, 0)),
            makeCard("Ångström", "Eva", "", 0, "", "", "", stamp(5, 0), stamp(5, 0))});
  ExportOutcome all = exportCards(file.handle(), file.details, ExportFormat::Csv);
  ASSERT_TRUE(all.ok);
  std::vector<std::size_t> at;
  for (const char* name : {"Ångström", "van der Berg", "Young", "Zimmer", "李"}) at.push_back(all.text.find(name));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << all.text;
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
}

// One vCard entry. `uidAndRev` goes in as it stands, so it must be empty or made of whole lines
// that end in CRLF. Without it the entry takes four lines, which the tests that expect line
// numbers rely on.
std::string vcard(std::string_view uidAndRev, std::string_view name = "New Name") {
  return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + std::string(name) + "\r\n" + std::string(uidAndRev) +
         "END:VCARD\r\n";
}

// Enough cards that the export's text is handed to its file in many pieces.
std::vector<cards::CardRecord> manyCards(int count) {
  std::vector<cards::CardRecord> cards;
  for (int i = 0; i < count; ++i)
    cards.push_back(makeCard("Name" + std::to_string(count - i), "Ann", "Firm " + std::to_string(i % 7), 0,
                             "Home: 555 " + std::to_string(i), i % 3 ? "Work" : "", std::string(300, 'a' + i % 26),
                             stamp(1 + i / 100, i % 100), stamp(1 + i / 100, i % 100)));
  return cards;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written as it is made, the file holds what the held export holds, piece
// boundaries and all; a write the disk refuses partway leaves the earlier
// file whole, with nothing beside it.
TEST(CardImport, AnExportToItsFileIsTheWholeTextAndAFailedOneKeepsTheEarlierFile) {
  TestCardFile file;
  file.add(manyCards(700));
  const std::string target = file.folder + "/out.vcf";
  for (ExportFormat format : {ExportFormat::VCard40, ExportFormat::VCard30, ExportFormat::Csv}) {
    SCOPED_TRACE(static_cast<int>(format));
    const ExportOutcome held = exportCards(file.handle(), file.details, format, {"Work", std::nullopt});
    ASSERT_TRUE(held.ok) << held.error;
    ASSERT_GT(held.text.size(), 2 * kExportPieceBytes);
    const ExportOutcome written =
        exportToFile(file.handle(), file.details, format, {"Work", std::nullopt}, target, file.path);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(written.exported, held.exported);
    EXPECT_TRUE(written.text.empty());
    EXPECT_EQ(fileBytes(target), held.text);
  }
  const std::string earlier = fileBytes(target);
  for (std::uint64_t failAt : {1u, 2u, 4u}) {
    SCOPED_TRACE("full disk at write " + std::to_string(failAt));
    storage::FullDiskFileSystem full(storage::fileSystem(), failAt, true);
    storage::DosFileSystem* was = storage::setFileSystem(&full);
    const ExportOutcome out = exportToFile(file.handle(), file.details, ExportFormat::VCard40, {}, target, file.path);
    storage::setFileSystem(was);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find("Can't write " + target), std::string::npos) << out.error;
    EXPECT_EQ(fileBytes(target), earlier);
    std::size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.folder))
      beside += entry.path().filename().string().starts_with(".out.vcf");
    EXPECT_EQ(beside, 0u);
  }
  const ExportOutcome refused = exportToFile(file.handle(), file.details, ExportFormat::Csv, {}, file.path, file.path);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, refusedTarget(file.path));
}

TEST(CardImport, AMatchedCardIsUpdatedOnlyWhenItsRevIsLater) {
  const cards::Stamp created = stamp(1, 7), changed = stamp(9, 93);
  // The card as an earlier version exported it: its stamp, its names.
  const std::string uid = "UID:quillet:created:20240301T091530.07\r\nN:Smith;John;;;\r\nNOTE:Updated\r\n";
  const struct {
    std::string what, entry;
    int updated;
    cards::Stamp changedAfter;
  } cases[] = {
      {"later", uid + "REV:20240310T000000\r\n", 1, {clock::standardDate(2024, 3, 10), 1}},
      {"later by hundredths", uid + "REV:20240309T091530\r\nX-QUILLET-CHANGED:20240309T091530.94\r\n", 1,
       stamp(9, 94)},
      {"equal", uid + "REV:20240309T091530\r\nX-QUILLET-CHANGED:20240309T091530.93\r\n", 0, changed},
      {"earlier", uid + "REV:20240308T000000\r\n", 0, changed},
      {"no REV", uid, 0, changed},
  };
  for (const auto& c : cases) {
    TestCardFile file;
    file.add({makeCard("Smith", "John", "", 0, "", "", "", created, changed)});
    ImportOutcome out = importText(vcard(c.entry, "John Smith"), FileFormat::VCard, file.handle(), file.details, kNow);
    ASSERT_TRUE(out.ok) << c.what << out.error;
    EXPECT_EQ(out.summary.updated, c.updated) << c.what;
    EXPECT_EQ(out.summary.added, 0) << c.what;
    std::vector<cards::CardRecord> records = file.records();
    ASSERT_EQ(records.size(), 1u) << c.what;  // rewritten in place, no second version
    EXPECT_EQ(records[0].changed(), c.changedAfter) << c.what;
    EXPECT_EQ(text(records[0].CONTENTS), c.updated ? "Updated" : "") << c.what;
    EXPECT_EQ(records[0].created(), created);
  }
}

TEST(CardImport, NewCardsGetDistinctCreatedStamps) {
  TestCardFile file;
  file.add({makeCard("Here", "", "", 0, "", "", "", kNow, kNow)});
  std::string many;
  for (int i = 0; i < 300; ++i) many += vcard("", "Person " + std::string(1, char('A' + i % 26)));
  // A UID of ours naming a stamp not in the file keeps it, even from the header.
  many += vcard("UID:quillet:created:20200101T120000.00\r\n", "Kept Stamp");
  many += vcard("UID:quillet:created:" + std::string("21911120T000100.00") + "\r\n", "Header Stamp");
  for (int round = 0; round < 2; ++round) {
    ImportOutcome out = importText(many, FileFormat::VCard, file.handle(), file.details, kNow);
    ASSERT_TRUE(out.ok) << out.error;
  }
  std::set<cards::Stamp> seen = {{80000, 100}};  // the header's
  int kept = 0;
  for (const cards::CardRecord& r : file.records()) {
    EXPECT_TRUE(seen.insert(r.created()).second) << text(r.NAMEKEY);
    // The moments after the import are left to the cards made after it.
    EXPECT_FALSE(kNow < r.created()) << text(r.NAMEKEY);
    kept += r.created() == cards::Stamp{clock::standardDate(2020, 1, 1), clock::standardTime(12, 0, 0, 0)};
  }
  // The entries with UIDs are added once and matched the second time.
  EXPECT_EQ(seen.size(), 1u + 1u + 2u * 300u + 2u);
  EXPECT_EQ(kept, 1);
}

TEST(CardImport, SummaryCountsCutsAndWhatWasPassedOver) {
  TestCardFile file;
  std::string tels;
  for (int i = 1; i <= 13; ++i) tels += "TEL;TYPE=cell:5550" + std::to_string(10 + i) + "\r\n";
  const std::string text = vcard("N:" + std::string(35, 'L') + ";Ann;;;\r\nCATEGORIES:A very long category\r\n") +
                           vcard(tels, "Many Phones") +                                 // line 7
                           "BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:no name\r\nEND:VCARD\r\n" +  // line 24
                           "BEGIN:VCARD\r\nFN:Broken\r\nnot a property\r\nEND:VCARD\r\n";   // line 28
  ImportOutcome out = importText(text, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_TRUE(out.ok) << out.error;
  const ImportSummary& s = out.summary;
  EXPECT_EQ(s.read, 4);
  EXPECT_EQ(s.added, 2);
  EXPECT_EQ(s.passedOver, 2);
  // The long name and category are cut on the card and kept whole in its details.
  EXPECT_EQ(s.cut, 0);
  EXPECT_EQ(summaryText(s),
            "Cards Read: 4\r\nAdded: 2\r\nUpdated: 0\r\nPassed Over: 2\r\nCut: 0\r\n"
            "line 24: passed over: no name and no company\r\n"
            "line 30: passed over: not a vCard property");
  std::vector<cards::CardRecord> records = file.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(testing::text(records[0].CATEGORY), "A very long cat");
  EXPECT_EQ(std::count(records[1].PHONES, records[1].PHONES + 200, '\n'), 10);  // eleven lines
  EXPECT_EQ(testing::text(records[1].CONTENTS), "Phone (Mobile): 555022\r\nPhone (Mobile): 555023");

  // A CSV row has nothing beside its columns to keep a cut value in.
  TestCardFile other;
  ImportOutcome csv = importText("Last Name,First Name,Category\r\n" + std::string(35, 'L') + ",Ann,A very long category\r\n",
                                 FileFormat::Csv, other.handle(), other.details, kNow);
  ASSERT_TRUE(csv.ok) << csv.error;
  EXPECT_EQ(csv.summary.cut, 1);
  EXPECT_EQ(summaryText(csv.summary), "Cards Read: 1\r\nAdded: 1\r\nUpdated: 0\r\nPassed Over: 0\r\nCut: 1\r\n"
                                      "line 2: " + std::string(30, 'L') + ", Ann: Last name, Category cut");
}

TEST(CardImport, TheSummaryKeepsTheFirstNotesInFileOrderAndCountsTheRest) {
  TestCardFile file;
  // Notes of the reader (broken entries) and of the store (no name) mixed.
  std::string text;
  for (int i = 0; i < 15; ++i)
    text += "BEGIN:VCARD\r\nNOTE:no name\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Broken\r\nbad line\r\nEND:VCARD\r\n";
  ImportOutcome out = importText(text, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.summary.passedOver, 30);
  ASSERT_EQ(out.summary.notes.size(), kNotesShown);
  EXPECT_EQ(out.summary.moreNotes, 20);
  for (std::size_t i = 0; i < kNotesShown; ++i)
    EXPECT_EQ(out.summary.notes[i].line, i % 2 ? int(i / 2 * 7 + 6) : int(i / 2 * 7 + 1)) << i;
  EXPECT_TRUE(summaryText(out.summary).ends_with("line 34: passed over: not a vCard property\r\n... and 20 more"))
      << summaryText(out.summary);
}

TEST(CardImport, AnImportTooLargeForMemoryIsRefusedWhole) {
  TestCardFile file;
  file.add(variedCards());
  std::string many;
  for (int i = 0; i < 3000; ++i) many += vcard("", "Person " + std::to_string(i));
  ByteSource in(many);
  ImportOutcome out = importContacts(in, FileFormat::VCard, file.handle(), file.details, kNow, 256 << 10);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error.find(": too large for one import: its changes would hold more than 0 MB"), std::string::npos)
      << out.error;
  EXPECT_TRUE(out.error.starts_with("line ")) << out.error;
  EXPECT_EQ(file.records().size(), 4u);
  // Within the bound the same import lands whole.
  ByteSource again(many);
  ImportOutcome fits = importContacts(again, FileFormat::VCard, file.handle(), file.details, kNow, 64 << 20);
  ASSERT_TRUE(fits.ok) << fits.error;
  EXPECT_EQ(fits.summary.added, 3000);
  EXPECT_EQ(file.records().size(), 3004u);
}

// Each card an import adds gets a UID of its own in the details file, in
// the import's transaction; the same file again keeps every card's UID,
// and an import that fails leaves no details behind.
TEST(CardImport, EveryCardKeepsItsDetailsWithItsCard) {
  TestCardFile file;
  const std::string two = vcard("", "Ann Adams") + vcard("", "Bo Baker");
  auto uids = [&file] {
    std::map<std::string, std::string> out;
    for (const cards::CardRecord& r : file.records()) {
      cards::CardDetails d;
      EXPECT_TRUE(file.details.read(r.created(), d).ok());
      out[text(r.NAMEKEY)] = d.uid;
    }
    return out;
  };
  ImportOutcome out = importText(two, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_TRUE(out.ok) << out.error;
  const std::map<std::string, std::string> first = uids();
  ASSERT_EQ(first.size(), 2u);
  for (const auto& [name, uid] : first) EXPECT_TRUE(uid.starts_with("urn:uuid:")) << name << ": " << uid;
  EXPECT_NE(first.begin()->second, first.rbegin()->second);

  // Exported and imported again: the cards are matched and keep their UIDs.
  ExportOutcome exported = exportCards(file.handle(), file.details, ExportFormat::VCard40);
  ASSERT_TRUE(exported.ok) << exported.error;
  ImportOutcome again = importText(exported.text, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.summary.added, 0);
  EXPECT_EQ(uids(), first);

  // A third card whose import fails half way: neither file keeps it.
  const std::string broken = vcard("", "Cy Cole") + "not a card\r\n";
  ImportOutcome failed = importText(broken, FileFormat::VCard, file.handle(), file.details, kNow);
  ASSERT_FALSE(failed.ok);
  std::vector<cards::Stamp> rows;
  ASSERT_TRUE(file.details.cardStamps(rows).ok());
  EXPECT_EQ(rows.size(), 2u) << "the failed import's details stayed";
  EXPECT_EQ(uids(), first);
}

// A card imported with a REV older than the last change export is carried
// by the next change export all the same, and by that one only.
TEST(CardImport, ACardWithAnOlderRevTravelsWithTheNextChangeExport) {
  TestCardFile file;
  const cards::Stamp lastExport{80000, 100};  // the header's changed stamp
  const std::string old = "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ames;Al;;;\r\nFN:Al Ames\r\nREV:20180101T000000Z\r\n"
                          "END:VCARD\r\n";
  ASSERT_TRUE(importText(old, FileFormat::VCard, file.handle(), file.details, kNow).ok);
  ASSERT_LT(file.records().at(0).changed(), lastExport);
  cards::CardFile change(file.folder + "/changes.qlt", cards::FileKind::Change);
  cards::ExchangeFiles files{file.declaration, file.record, change.declaration(), change.record(), &file.details};
  std::string failures;
  auto report = [&failures](const cards::ExchangeFailure& f) { failures += std::string(f.message) + "\n"; };
  cards::ExportResult first = cards::ExportChanges(files, lastExport, std::nullopt, kNow, report);
  ASSERT_TRUE(first.complete) << failures;
  EXPECT_EQ(first.exported, 1u);
  const std::optional<std::int32_t> header = cards::ReadHeaderRecord(file.declaration, report);
  ASSERT_TRUE(header);
  ASSERT_TRUE(cards::MoveStampPastExport(file.declaration, file.record, *header, first, kNow, report, &file.details));
  cards::ExportResult second = cards::ExportChanges(files, kNow, std::nullopt, kNow, report);
  ASSERT_TRUE(second.complete) << failures;
  EXPECT_EQ(second.exported, 0u);
}

TEST(CardImport, AFailedImportLeavesTheCardFileAsItWas) {
  TestCardFile file;
  file.add(variedCards());
  // Read only: the first add fails, after the scan, inside the transaction.
  tables::tableOperation(tables::kCloseTable, file.declaration);
  tables::OperationArgs readOnly;
  readOnly.numbers[0] = 0x40;
  tables::tableOperation(tables::kOpenTable, file.declaration, readOnly);
  ImportOutcome out = importText(vcard("") + vcard(""), FileFormat::VCard, file.handle(), file.details, kNow);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error.find("line 1: Can't Add Import Record"), std::string::npos) << out.error;
  EXPECT_EQ(file.records().size(), 4u);

  ImportOutcome unreadable = importText("garbage", FileFormat::VCard, file.handle(), file.details, kNow);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.error, "line 1: no BEGIN:VCARD: not a vCard file");
}

TEST(CardImport, AFullDiskWhileTheCardsLandLeavesTheCardFileAsItWas) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += vcard("", "Person " + std::to_string(i));
  int failed = 0;
  for (std::uint64_t failAt : {1u, 2u, 3u, 5u, 9u, 17u}) {
    SCOPED_TRACE("full disk at write " + std::to_string(failAt));
    TestCardFile file;
    file.add(variedCards());
    const std::vector<cards::CardRecord> before = file.records();
    storage::FullDiskFileSystem full(storage::fileSystem(), failAt, true);
    storage::DosFileSystem* was = storage::setFileSystem(&full);
    ImportOutcome out = importText(many, FileFormat::VCard, file.handle(), file.details, kNow);
    storage::setFileSystem(was);
    if (out.ok) continue;  // the import needed fewer writes
    ++failed;
    EXPECT_NE(out.error.find("Can't"), std::string::npos) << out.error;
    // The refused write is told as the full disk it was.
    EXPECT_NE(out.error.find(": Access Denied: disk full (5)"), std::string::npos) << out.error;
    // What is on disk, read afresh.
    tables::tableOperation(tables::kCloseTable, file.declaration);
    tables::OperationArgs shared;
    shared.numbers[0] = 0x22;
    tables::tableOperation(tables::kOpenTable, file.declaration, shared);
    std::vector<cards::CardRecord> after = file.records();
    ASSERT_EQ(after.size(), before.size()) << out.error;
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << i;
  }
  EXPECT_EQ(failed, 6);
}

}  // namespace
}  // namespace quillet::interchange
