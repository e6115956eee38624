// The change export and import on card files on disk: which versions travel,
// how they merge, what is refused, and what an interrupted import leaves.
#include "cards/change_exchange.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "storage/internal_error.h"
#include "storage/os/dos_codes.h"
#include "storage/os/fault_file_system.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::AllRecords;
using testing::CardSpec;
using testing::FileBytes;
using testing::LiveCards;
using testing::MakeCardFile;
using testing::TestFile;

// The interrupted import writes in batches of this many, so that it needs
// several.
constexpr std::size_t kSmallBatches = 50;

constexpr Stamp at(std::int32_t date, std::int32_t time) { return {date, time}; }

// The card file open for an exchange with a change file.
struct Exchange {
  Exchange(const std::string& cardPath, const std::string& changePath)
      : card(cardPath), change(changePath, true) {
    EXPECT_EQ(card.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  }
  ExchangeFiles files() { return {card.declaration, card.record, change.declaration, change.record}; }
  ExchangeReport report() {
    return [this](const ExchangeFailure& f) { failures.push_back(std::string(f.message) + ": " + f.text); };
  }
  ExportResult exportChanges(Stamp since, std::optional<std::string_view> category = {}) {
    ExchangeFiles f = files();
    return ExportChanges(f, since, category, at(80000, 100), report());
  }
  ImportResult importChanges(std::size_t batchRecords = kExchangeBatchRecords) {
    ExchangeFiles f = files();
    return ImportChanges(f, report(), batchRecords);
  }

  TestFile card;
  TestFile change;
  std::vector<std::string> failures;
};

class ChangeExchange : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch.file(name); }

  // Imports `changes` into `cards`; answers the result.
  ImportResult import(const std::string& cards, const std::string& changes,
                      std::size_t batchRecords = kExchangeBatchRecords) {
    Exchange x(cards, changes);
    ImportResult r = x.importChanges(batchRecords);
    EXPECT_TRUE(x.failures.empty()) << x.failures.front();
    return r;
  }

  testing::Scratch scratch;
};

TEST_F(ChangeExchange, ExportTakesTheVersionsChangedAtOrAfterTheStamp) {
  const Stamp stamp = at(70000, 500);
  MakeCardFile(path("cards.qlt"), stamp,
               {{"Before", at(60000, 1), at(69999, 9000)},
                {"AtStamp", at(60000, 2), stamp},
                {"OldVersion", at(60000, 3), at(70001, 1), true},
                {"Later", at(60000, 3), at(70001, 2)}});
  Exchange x(path("cards.qlt"), path("changes.qlt"));
  ExportResult r = x.exportChanges(stamp);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.read, 4u);
  EXPECT_EQ(r.exported, 3u);
  EXPECT_EQ(AllRecords(path("changes.qlt")),
            (std::vector<std::string>{"AtStamp 60000:2 70000:500 ", "deleted OldVersion 60000:3 70001:1 ",
                                      "Later 60000:3 70001:2 "}));
  // The change file's header carries the moment of the export.
  TestFile changes(path("changes.qlt"));
  ASSERT_EQ(changes.op(tables::kOpenTable, tables::kModeReadDenyNone), 0);
  changes.op(tables::kSetRecordOrder);
  ASSERT_EQ(changes.op(tables::kNextRecord), 0);
  EXPECT_EQ(changes.record.changed(), at(80000, 100));
}

// The export copies by created stamp, so the change file grows at its ends;
// the versions of one card keep their record order, and a card created in
// the same hundredth of a second as the card file travels, its header not.
TEST_F(ChangeExchange, ExportCopiesByCreatedStampEachCardsVersionsInRecordOrder) {
  const Stamp made = at(4, 0);
  MakeCardFile(path("cards.qlt"), made,
               {{"Carol", at(30, 1), at(40, 1)},
                {"Ann", at(10, 1), at(40, 2), true, "first"},
                {"Twin", made, at(40, 3)},
                {"Bob", at(20, 1), at(40, 4)},
                {"Ann", at(10, 1), at(40, 5), false, "second"},
                {"Ann", at(10, 1), at(40, 6), true, "third"}});
  {
    Exchange x(path("cards.qlt"), path("changes.qlt"));
    ExportResult r = x.exportChanges(made);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.read, 6u);
    EXPECT_EQ(r.exported, 6u);
    EXPECT_TRUE(x.failures.empty());
  }
  EXPECT_EQ(AllRecords(path("changes.qlt")),
            (std::vector<std::string>{"Twin 4:0 40:3 ", "deleted Ann 10:1 40:2 first", "Ann 10:1 40:5 second",
                                      "deleted Ann 10:1 40:6 third", "Bob 20:1 40:4 ", "Carol 30:1 40:1 "}));
  MakeCardFile(path("other.qlt"), at(2, 0), {});
  EXPECT_EQ(import(path("other.qlt"), path("changes.qlt")).imported, 4u);
  EXPECT_EQ(LiveCards(path("other.qlt")),
            (std::vector<std::string>{"Ann 10:1 40:5 second", "Bob 20:1 40:4 ", "Carol 30:1 40:1 ",
                                      "Twin 4:0 40:3 "}));
}

TEST_F(ChangeExchange, ExportOfACategoryReadsOnlyItsCards) {
  MakeCardFile(path("cards.qlt"), at(4, 0), {{"A", at(5, 1), at(5, 1)}, {"B", at(5, 2), at(5, 2)}});
  {
    TestFile f(path("cards.qlt"));
    ASSERT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
    f.op(tables::kSetRecordOrder);
    f.op(tables::kNextRecord);
    f.op(tables::kNextRecord);
    std::copy_n("Work", 4, f.record.CATEGORY);
    ASSERT_EQ(f.op(tables::kPutRecord), 0);
  }
  Exchange x(path("cards.qlt"), path("changes.qlt"));
  ExportResult r = x.exportChanges(at(4, 0), "Work");
  EXPECT_EQ(r.read, 1u);
  EXPECT_EQ(r.exported, 1u);
  EXPECT_EQ(AllRecords(path("changes.qlt")), std::vector<std::string>{"A 5:1 5:1 "});
}

// The change files here are card files, as a change file may be: their
// header is passed over and their live cards merged.
TEST_F(ChangeExchange, ImportAddsNewCardsAndKeepsTheLaterVersion) {
  MakeCardFile(path("cards.qlt"), at(4, 0),
               {{"Older", at(10, 1), at(20, 1), false, "here"},
                {"Equal", at(10, 2), at(20, 2), false, "here"},
                {"Newer", at(10, 3), at(20, 3), false, "here"},
                {"GoneHere", at(10, 4), at(20, 4), true, "here"}});
  MakeCardFile(path("changes.qlt"), at(30, 0),
               {{"Older", at(10, 1), at(21, 1), false, "there"},    // later there: replaces
                {"Equal", at(10, 2), at(20, 2), false, "there"},    // equal: the local one stays
                {"Newer", at(10, 3), at(19, 1), false, "there"},    // earlier there: passed over
                {"GoneHere", at(10, 4), at(20, 4), false, "there"}, // live there only: comes back
                {"Fresh", at(10, 5), at(20, 5), true, "old"},       // deleted versions never travel
                {"Fresh", at(10, 5), at(20, 6), false, "there"}});  // new here
  ImportResult r = import(path("cards.qlt"), path("changes.qlt"));
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.read, 6u);
  EXPECT_EQ(r.imported, 3u);
  const std::vector<std::string> merged{"Equal 10:2 20:2 here",       "Fresh 10:5 20:6 there",
                                        "GoneHere 10:4 20:4 there",   "Newer 10:3 20:3 here",
                                        "Older 10:1 21:1 there"};
  EXPECT_EQ(LiveCards(path("cards.qlt")), merged);
  // The older version was overwritten in place, not kept as a deleted one.
  EXPECT_EQ(AllRecords(path("cards.qlt")).size(), 6u);

  // The same change file again changes nothing; so does a card file as the
  // change file, merged into the file it was copied from.
  const std::string bytes = FileBytes(path("cards.qlt"));
  EXPECT_EQ(import(path("cards.qlt"), path("changes.qlt")).imported, 0u);
  std::filesystem::copy_file(path("cards.qlt"), path("copy.qlt"));
  EXPECT_EQ(import(path("cards.qlt"), path("copy.qlt")).imported, 0u);
  EXPECT_EQ(FileBytes(path("cards.qlt")), bytes);
}

// New cards are added in created-stamp order, whatever the change file's
// order; two live versions of one card (change files merged into one) meet
// each other as they would one after the other.
TEST_F(ChangeExchange, ImportAddsByCreatedStampAndTwoLiveVersionsMeetInTurn) {
  MakeCardFile(path("changes.qlt"), at(30, 0),
               {{"Carol", at(10, 3), at(21, 3)}, {"Ann", at(10, 1), at(21, 1)}, {"Bob", at(10, 2), at(21, 2)}});
  MakeCardFile(path("cards.qlt"), at(4, 0), {});
  EXPECT_EQ(import(path("cards.qlt"), path("changes.qlt")).imported, 3u);
  EXPECT_EQ(AllRecords(path("cards.qlt")),
            (std::vector<std::string>{"Ann 10:1 21:1 ", "Bob 10:2 21:2 ", "Carol 10:3 21:3 "}));

  struct Case {
    std::vector<CardSpec> here;
    std::uint32_t imported;
    std::string live;
  };
  const CardSpec earlier{"Dup", at(10, 1), at(21, 1), false, "earlier"};
  const CardSpec later{"Dup", at(10, 1), at(22, 1), false, "later"};
  const Case cases[] = {
      {{}, 2, "Dup 10:1 22:1 later"},                                      // added, then replaced
      {{{"Dup", at(10, 1), at(20, 1), false, "here"}}, 2, "Dup 10:1 22:1 later"},  // replaced twice
      {{{"Dup", at(10, 1), at(23, 1), false, "here"}}, 0, "Dup 10:1 23:1 here"},   // both older
  };
  for (bool laterFirst : {false, true}) {
    MakeCardFile(path("dups.qlt"), at(30, 0),
                 laterFirst ? std::vector<CardSpec>{later, earlier} : std::vector<CardSpec>{earlier, later});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(laterFirst ? "later first, " : "earlier first, ") + std::to_string(c.here.size()));
      MakeCardFile(path("cards.qlt"), at(4, 0), c.here);
      // The later version first leaves the earlier one nothing to replace.
      const std::uint32_t imported = laterFirst && c.imported == 2 ? 1 : c.imported;
      EXPECT_EQ(import(path("cards.qlt"), path("dups.qlt")).imported, imported);
      EXPECT_EQ(LiveCards(path("cards.qlt")), std::vector<std::string>{c.live});
    }
  }
}

// A card made in the same hundredth of a second as the card file shares
// its header's key; the header is never taken for it.
TEST_F(ChangeExchange, TheHeaderIsNeverMatchedAsACard) {
  const Stamp made = at(4, 0);
  // A card without names is as blank as the header, yet replaced in place.
  MakeCardFile(path("cards.qlt"), made, {{"", at(5, 0), at(5, 0), false, "old"}});
  MakeCardFile(path("v1.qlt"), at(30, 0),
               {{"", at(5, 0), at(51, 0), false, "new"}, {"Twin", made, at(50, 0), false, "first"}});
  MakeCardFile(path("v2.qlt"), at(30, 0), {{"Twin", made, at(60, 0), false, "second"}});
  EXPECT_EQ(import(path("cards.qlt"), path("v1.qlt")).imported, 2u);
  EXPECT_EQ(import(path("cards.qlt"), path("v1.qlt")).imported, 0u);
  EXPECT_EQ(import(path("cards.qlt"), path("v2.qlt")).imported, 1u);
  EXPECT_EQ(AllRecords(path("cards.qlt")), (std::vector<std::string>{" 5:0 51:0 new", "Twin 4:0 60:0 second"}));
  TestFile f(path("cards.qlt"));
  ASSERT_EQ(f.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  f.op(tables::kSetRecordOrder);
  ASSERT_EQ(f.op(tables::kNextRecord), 0);
  EXPECT_EQ(f.record.changed(), made);  // the last export stamp is untouched
  EXPECT_EQ(std::string(base::textOf(f.record.LASTNAME)), std::string(sizeof f.record.LASTNAME, ' '));
}

TEST_F(ChangeExchange, ACardSavedTwiceTravelsThreeTimesAndImportsOnce) {
  MakeCardFile(path("cards.qlt"), at(4, 0),
               {{"Smith", at(10, 1), at(10, 1), true, "first"},
                {"Smith", at(10, 1), at(11, 1), true, "second"},
                {"Smith", at(10, 1), at(12, 1), false, "third"}});
  MakeCardFile(path("other.qlt"), at(4, 0), {});
  {
    Exchange x(path("cards.qlt"), path("changes.qlt"));
    EXPECT_EQ(x.exportChanges(at(4, 0)).exported, 3u);
  }
  ImportResult r = import(path("other.qlt"), path("changes.qlt"));
  EXPECT_EQ(r.read, 3u);
  EXPECT_EQ(r.imported, 1u);
  EXPECT_EQ(LiveCards(path("other.qlt")), std::vector<std::string>{"Smith 10:1 12:1 third"});
}

// A card whose live version cannot be read here is reported, passed over
// and counted; the others are merged, and the same import run again takes
// the card passed over.
TEST_F(ChangeExchange, ACardThatCannotBeReadIsPassedOverAndTheImportGoesOn) {
  MakeCardFile(path("cards.qlt"), at(4, 0),
               {{"Held", at(10, 1), at(20, 1), false, "here"}, {"Free", at(10, 2), at(20, 2), false, "here"}});
  MakeCardFile(path("changes.qlt"), at(30, 0),
               {{"Held", at(10, 1), at(21, 1), false, "there"},
                {"Free", at(10, 2), at(21, 2), false, "there"},
                {"Fresh", at(10, 3), at(21, 3), false, "there"}});
  // Another program holds the first card until the import is over.
  int held[2], over[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(over), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    TestFile other(path("cards.qlt"));
    other.record.setCreated(at(10, 1));
    other.record.DELETED = 0;
    char c = other.op(tables::kOpenTable, tables::kModeReadDenyNone) == 0 &&
                     other.op(tables::kHoldNextFor, 0) == 0 && other.op(tables::kGetByKey) == 0
                 ? 'y'
                 : 'n';
    (void)!write(held[1], &c, 1);
    (void)!read(over[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    Exchange x(path("cards.qlt"), path("changes.qlt"));
    // The import's read of the held card waits for no hold: it fails at once.
    ASSERT_EQ(x.card.op(tables::kHoldNextFor, 0), 0);
    ImportResult r = x.importChanges();
    EXPECT_EQ(x.failures, std::vector<std::string>{"Can't Get Matching Card: Record Is Already Held"});
    EXPECT_EQ(r.read, 3u);
    EXPECT_EQ(r.imported, 2u);
    EXPECT_EQ(r.passedOver, 1u);
    EXPECT_EQ(SummaryLines(r),
              (std::vector<std::string>{"Records Read: 3", "Records Imported: 2", "Records Passed Over: 1"}));
  }
  (void)!write(over[1], &c, 1);
  int status = 0;
  waitpid(holder, &status, 0);
  for (int fd : {held[0], held[1], over[0], over[1]}) close(fd);
  EXPECT_EQ(LiveCards(path("cards.qlt")),
            (std::vector<std::string>{"Free 10:2 21:2 there", "Fresh 10:3 21:3 there", "Held 10:1 20:1 here"}));
  EXPECT_EQ(import(path("cards.qlt"), path("changes.qlt")).imported, 1u);
  EXPECT_EQ(LiveCards(path("cards.qlt"))[2], "Held 10:1 21:1 there");
}

TEST_F(ChangeExchange, AChangeFileThatIsNoneIsRefusedAndNothingIsWritten) {
  MakeCardFile(path("cards.qlt"), at(4, 0), {{"Kept", at(10, 1), at(10, 1)}});
  MakeCardFile(path("changes.qlt"), at(4, 0), {{"New", at(10, 2), at(10, 2)}});
  testing::WriteFileBytes(path("text.qlt"), "Name,Phone\nSmith,555-1234\n");
  {
    // A keyed page file of another declaration: the card table without its key.
    TestFile other(path("other.qlt"));
    other.declaration.keys.clear();
    ASSERT_EQ(other.op(tables::kCreateTable), 0);
  }
  const std::string bytes = FileBytes(path("cards.qlt"));
  struct Case {
    std::string changeFile;
    std::string failure;
  };
  const Case cases[] = {
      {path("text.qlt"), "Can't Open Import File: Invalid Data File"},
      {path("other.qlt"), "Can't Open Import File: Invalid Record Declaration"},
      {path("cards.qlt"), "Can't Open Import File: The import file is the open card file"},
      {path("missing.qlt"), "Can't Open Import File: File Not Found"},
  };
  for (const Case& c : cases) {
    Exchange x(path("cards.qlt"), c.changeFile);
    ImportResult r = x.importChanges();
    EXPECT_FALSE(r.opened) << c.changeFile;
    ASSERT_EQ(x.failures.size(), 1u) << c.changeFile;
    EXPECT_EQ(x.failures[0], c.failure);
  }
  // A change file damaged inside: the import reads it through before it
  // writes and refuses it as damaged; neither file is touched, and the
  // process goes on.
  std::string damaged = FileBytes(path("changes.qlt"));
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200 && i < damaged.size(); ++i) damaged[i] = '\x5a';
  testing::WriteFileBytes(path("changes.qlt"), damaged);
  int status = testing::InChild([&] {
    Exchange x(path("cards.qlt"), path("changes.qlt"));
    EXPECT_FALSE(x.importChanges().opened);
    EXPECT_EQ(x.failures, std::vector<std::string>{"Can't Open Import File: File Is Damaged"});
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileBytes(path("cards.qlt")), bytes);
  EXPECT_EQ(FileBytes(path("changes.qlt")), damaged);
}

// A refused create or write says what stopped it: a full disk, the disk
// layer's own "disk full", an empty change file.
TEST_F(ChangeExchange, TheExchangeSaysWhatStoppedIt) {
  MakeCardFile(path("cards.qlt"), at(4, 0), {{"Kept", at(10, 1), at(10, 1)}});
  testing::WriteFileBytes(path("empty.qlt"), "");
  // The create itself refused as on a disk without a free block.
  class NoRoomForFiles final : public storage::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::uint16_t create(const std::string&, std::uint8_t, storage::DosHandle&) override {
      return storage::dos::kDiskFull;
    }
    std::uint16_t createNew(const std::string&, std::uint8_t, std::uint32_t, storage::DosHandle&) override {
      return storage::dos::kDiskFull;
    }
    std::uint16_t createUnnamed(const std::string&, std::uint8_t, std::uint32_t, storage::DosHandle&) override {
      return storage::dos::kDiskFull;
    }
  };
  struct Case {
    std::string name;
    std::function<std::unique_ptr<storage::ForwardingFileSystem>()> disk;
    bool exports;
    std::string failure;
  };
  const Case cases[] = {
      {"a full disk",
       [] { return std::make_unique<storage::FullDiskFileSystem>(storage::fileSystem(), 1, true); }, true,
       "Can't Create Export File: Access Denied: disk full"},
      {"no room for a file", [] { return std::make_unique<NoRoomForFiles>(storage::fileSystem()); }, true,
       "Can't Create Export File: Access Denied: disk full"},
      {"an empty change file", [] { return nullptr; }, false,
       "Can't Open Import File: File Not Found: the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("changes.qlt"));
    Exchange x(path("cards.qlt"), c.exports ? path("changes.qlt") : path("empty.qlt"));
    std::unique_ptr<storage::ForwardingFileSystem> disk = c.disk();
    storage::DosFileSystem* before = disk ? storage::setFileSystem(disk.get()) : nullptr;
    if (c.exports)
      EXPECT_FALSE(x.exportChanges(at(4, 0)).complete);
    else
      EXPECT_FALSE(x.importChanges().opened);
    if (disk) storage::setFileSystem(before);
    ASSERT_FALSE(x.failures.empty());
    EXPECT_EQ(x.failures[0], c.failure);
  }
  EXPECT_EQ(FileBytes(path("empty.qlt")), "");
}

TEST_F(ChangeExchange, TheCardFileIsNeverTheExportTarget) {
  MakeCardFile(path("cards.qlt"), at(4, 0), {{"Kept", at(10, 1), at(10, 1)}});
  std::filesystem::create_symlink(path("cards.qlt"), path("link.qlt"));
  const std::string bytes = FileBytes(path("cards.qlt"));
  for (const std::string& target : {path("cards.qlt"), path("link.qlt"), path("sub/../cards.qlt")}) {
    Exchange x(path("cards.qlt"), target);
    ExportResult r = x.exportChanges(at(4, 0));
    EXPECT_FALSE(r.complete) << target;
    EXPECT_EQ(x.failures, std::vector<std::string>{"Can't Create Export File: The export file is the open card file"});
  }
  EXPECT_EQ(FileBytes(path("cards.qlt")), bytes);
  // A target that cannot be made leaves the export incomplete.
  Exchange x(path("cards.qlt"), path("no/such/folder/changes.qlt"));
  EXPECT_FALSE(x.exportChanges(at(4, 0)).complete);
  EXPECT_EQ(x.failures.size(), 1u);
}

// Cards here and a change file of new cards and later versions, several
// batches of writes.
void MakeSyncFiles(const std::string& cards, const std::string& changes) {
  std::vector<CardSpec> here, there;
  for (int i = 0; i < 160; ++i) {
    std::string name = "Card" + std::to_string(1000 + i);
    here.push_back({name, at(10, i + 1), at(20, 1), false, "here"});
    there.push_back({name, at(10, i + 1), at(i % 4 ? 21 : 19, 1), false, "there"});
  }
  for (int i = 0; i < 100; ++i) there.push_back({"New" + std::to_string(i), at(11, i + 1), at(21, 1), false, "new"});
  MakeCardFile(cards, at(4, 0), here);
  MakeCardFile(changes, at(30, 0), there);
}

TEST_F(ChangeExchange, AnInterruptedImportIsCompletedByTheSameImport) {
  MakeSyncFiles(path("cards.qlt"), path("changes.qlt"));
  const std::string before = FileBytes(path("cards.qlt"));
  const std::vector<std::string> old = LiveCards(path("cards.qlt"));
  EXPECT_EQ(import(path("cards.qlt"), path("changes.qlt"), kSmallBatches).imported, 220u);
  const std::vector<std::string> merged = LiveCards(path("cards.qlt"));

  // The import's writes, counted in a child that cuts no power.
  testing::WriteFileBytes(path("cards.qlt"), before);
  const std::uint64_t writes = testing::WritesInChild([&] {
    Exchange x(path("cards.qlt"), path("changes.qlt"));
    x.importChanges(kSmallBatches);
  });
  ASSERT_GT(writes, 10u);

  using Kind = storage::FaultPlan::Kind;
  bool sawSomeImported = false;  // a cut after the first batch, before the last
  const std::uint64_t step = std::max<std::uint64_t>(1, writes / 8);
  for (Kind kind : {Kind::kPowerCut, Kind::kFullDisk}) {
    for (std::uint64_t cut = 1; cut <= writes; cut += step) {
      SCOPED_TRACE((kind == Kind::kPowerCut ? "power cut at write " : "full disk at write ") + std::to_string(cut));
      testing::WriteFileBytes(path("cards.qlt"), before);
      int status = testing::InChild([&] {
        storage::installFaultPlan({kind, cut, 0});
        Exchange x(path("cards.qlt"), path("changes.qlt"));
        x.importChanges(kSmallBatches);
      });
      EXPECT_TRUE(status == 0 || status == storage::kPowerCutExitStatus) << status;
      // Every card is whole, in its old or its new version.
      std::vector<std::string> between = LiveCards(path("cards.qlt"));
      for (const std::string& card : between)
        EXPECT_TRUE(std::binary_search(old.begin(), old.end(), card) ||
                    std::binary_search(merged.begin(), merged.end(), card))
            << card;
      sawSomeImported = sawSomeImported || (between != old && between != merged);
      import(path("cards.qlt"), path("changes.qlt"));
      EXPECT_EQ(LiveCards(path("cards.qlt")), merged);
    }
  }
  EXPECT_TRUE(sawSomeImported);
}

}  // namespace
}  // namespace quillet::cards
