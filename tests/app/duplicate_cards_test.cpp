// Merging duplicate cards when a write of the card file fails, and on a
// card file open for reading only. The user's session itself is the
// scenario tests/scenarios/duplicates_merge.play.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "storage/os/dos_file.h"
#include "storage/os/fault_file_system.h"
#include "support/card_file_app.h"
#include "support/failing_commit.h"
#include "support/operation_fault.h"
#include "tables/operation_codes.h"
#include "tables/operations.h"
#include "tables/physical_file.h"
#include "tables/transactions.h"

namespace control = quillet::runtime::control;
namespace dialog = quillet::runtime::duplicates_dialog;
namespace tables = quillet::tables;
namespace cards = quillet::cards;
namespace base = quillet::base;
namespace storage = quillet::storage;
namespace app = quillet::app;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;
using quillet::testing::FailingCommit;
using quillet::testing::OperationFault;
using Rows = std::vector<std::string>;

namespace {

class DuplicateCardsTest : public CardFileApp {
 protected:
  OperationFault fault;
};

const Rows kAllRows{"Adams, Ann", "Smith, John", "SMITH, JOHN"};

// Each write of a merge can fail: the file keeps every card live, the list
// its rows and the dialog its group; the failure is shown, and the next
// Merge goes through and is taken back whole by one Undo.
TEST_F(DuplicateCardsTest, AFailedMergeLosesNothingAndTheNextOneIsUndoneWhole) {
  struct Case {
    std::uint16_t failing;  // 0: the commit
    int skip;
    const char* message;
    const char* error = "Access Denied";
  };
  for (const Case& c : {Case{tables::kLockTableFor, 0, "Can't Merge Cards", "Unable To Log Transaction"},
                        Case{tables::kPutRecord, 0, "Can't Merge Cards"}, Case{tables::kPutRecord, 1, "Can't Merge Cards"},
                        Case{tables::kAddRecord, 0, "Can't Add Merged Card"},
                        Case{tables::kPutRecord, 2, "Can't Merge Card Details"},
                        Case{0, 0, "Can't Commit Merged Cards"}}) {
    SCOPED_TRACE(std::string(c.message) + " after " + std::to_string(c.skip));
    TearDown();
    SetUp();
    makeCardFile({{"Smith", "John"}, {"Adams", "Ann"}, {"SMITH", "JOHN"}});
    const std::size_t seen = rt.messageBoxes().size();
    FailingCommit commit;
    tables::FileBackend* before = tables::setFileBackend(&commit);
    rt.answerMessageBox();
    rt.click(control::FindDuplicatesItem)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(r.rows(dialog::GroupList), Rows{"SMITH, JOHN + Smith, John  (same name: John Smith)"});
          if (c.failing) fault.arm(c.failing, c.skip);
          commit.armed = c.failing == 0;
        })
        .click(dialog::MergeButton)
        .then([&](ScriptedRuntime& r) {
          ASSERT_EQ(r.messageBoxes().size(), seen + 1);
          EXPECT_EQ(r.messageBoxes().back().caption, c.message);
          EXPECT_EQ(r.messageBoxes().back().text, std::string(10, ' ') + c.error);
          EXPECT_FALSE(tables::transactionActive());
          EXPECT_EQ(r.rows(dialog::GroupList).size(), 1u);
          EXPECT_TRUE(r.enabled(dialog::MergeButton));
          EXPECT_EQ(live().size(), 3u);
          fault.disarm();
        })
        .click(dialog::MergeButton)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(r.rows(dialog::GroupList), Rows{});
          EXPECT_FALSE(r.enabled(dialog::MergeButton));
        })
        .click(dialog::CloseButton)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(rows(), (Rows{"Adams, Ann", "SMITH, JOHN"}));  // the card changed last is kept
          EXPECT_EQ(r.text(control::LastNameEntry), "SMITH");
          EXPECT_TRUE(r.enabled(control::UndoButton));
        })
        .click(control::UndoButton)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(rows(), kAllRows);
          EXPECT_FALSE(r.enabled(control::UndoButton));
          EXPECT_EQ(r.messageBoxes().size(), seen + 1);
        });
    app::MainProcedure();
    tables::setFileBackend(before);
    std::vector<std::string> lastNames;
    for (const auto& s : live()) lastNames.push_back(s.last());
    EXPECT_EQ(lastNames, (std::vector<std::string>{"Smith", "Adams", "SMITH"}));
    EXPECT_EQ(stored().size(), 4u);  // the merged version, deleted by the Undo
  }
}

// An Undo of a merge whose write fails leaves the merge as it was, and its
// entry: the next Undo takes it back.
TEST_F(DuplicateCardsTest, AFailedUndoOfAMergeKeepsTheMergeAndItsEntry) {
  for (int skip : {0, 1, 2}) {
    SCOPED_TRACE("the write after " + std::to_string(skip));
    TearDown();
    SetUp();
    makeCardFile({{"Smith", "John"}, {"Adams", "Ann"}, {"SMITH", "JOHN"}});
    const std::size_t seen = rt.messageBoxes().size();
    rt.answerMessageBox();
    rt.click(control::FindDuplicatesItem)
        .click(dialog::MergeButton)
        .click(dialog::CloseButton)
        .then([&](ScriptedRuntime&) { fault.arm(tables::kPutRecord, skip); })
        .click(control::UndoButton)
        .then([&](ScriptedRuntime& r) {
          ASSERT_EQ(r.messageBoxes().size(), seen + 1);
          EXPECT_EQ(r.messageBoxes().back().caption, "Can't Undo Merge");
          EXPECT_FALSE(tables::transactionActive());
          EXPECT_EQ(rows(), (Rows{"Adams, Ann", "SMITH, JOHN"}));
          EXPECT_EQ(live().size(), 2u);
          EXPECT_TRUE(r.enabled(control::UndoButton));
          fault.disarm();
        })
        .click(control::UndoButton)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(rows(), kAllRows);
          EXPECT_FALSE(r.enabled(control::UndoButton));
        });
    app::MainProcedure();
    EXPECT_EQ(live().size(), 3u);
  }
}

// Applies `change` to the details of each card of the file at `path`,
// named by its last name, with the program stopped.
void changeDetails(const std::string& path,
                   const std::function<void(const std::string& last, cards::CardDetails&)>& change) {
  cards::CardFile file(path);
  ASSERT_TRUE(file.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok());
  std::vector<cards::CardRecord> records;
  ASSERT_TRUE(file.walk([&](bool header) {
                    if (!header) records.push_back(file.record());
                  }).ok());
  cards::DetailsFile details(file.declaration());
  ASSERT_TRUE(details.open(true).ok());
  for (const cards::CardRecord& r : records) {
    cards::CardDetails d;
    ASSERT_TRUE(details.read(r.created(), d).ok());
    change(std::string(base::clip(base::textOf(r.LASTNAME))), d);
    ASSERT_TRUE(details.put(r.created(), d).ok());
  }
  details.release();
  ASSERT_TRUE(file.run(tables::kCloseTable).ok());
}

// The merge keeps the union of the group's details under the kept card,
// the other card's UID named beside its own, and leaves the other card's
// row to the next load (which keeps it while a server holds the card);
// Undo gives the kept card its own details again.
TEST_F(DuplicateCardsTest, AMergeUnitesTheDetailsAndUndoGivesTheKeptCardItsOwnBack) {
  makeCardFile({{"Smith", "John"}, {"SMITH", "JOHN"}});
  const std::map<std::string, cards::CardDetails> own = {
      {"Smith", {"urn:uuid:a", {"EMAIL:john@example.org", "X-SOCIALPROFILE:john"}, {"a.vcf", "e1", "d1"}, false}},
      {"SMITH", {"urn:uuid:b", {"EMAIL:john@example.org", "BDAY:19800101"}, {}, false}},
  };
  changeDetails(path, [&](const std::string& last, cards::CardDetails& d) { d = own.at(last); });
  const std::vector<quillet::testing::StoredRecord> cardsAtStart = stored();
  const cards::Stamp smith = cardsAtStart[0].record.created(), kept = cardsAtStart[1].record.created();
  cards::CardDetails mergedKept, mergedOther, undoneKept, undoneOther;
  auto read = [](cards::Stamp at, cards::CardDetails& d) {
    return [at, &d](ScriptedRuntime&) { ASSERT_TRUE(app::App().Details.read(at, d).ok()); };
  };
  rt.click(control::FindDuplicatesItem)
      .click(dialog::MergeButton)
      .click(dialog::CloseButton)
      .then(read(kept, mergedKept))
      .then(read(smith, mergedOther))
      .click(control::UndoButton)
      .then(read(kept, undoneKept))
      .then(read(smith, undoneOther));
  app::MainProcedure();
  EXPECT_EQ(mergedKept.uid, "urn:uuid:b");  // the kept card's, changed last
  EXPECT_EQ(mergedKept.properties, (std::vector<std::string>{"EMAIL:john@example.org", "BDAY:19800101",
                                                             "X-SOCIALPROFILE:john", "X-QUILLET-MERGED-UID:urn:uuid:a"}));
  EXPECT_TRUE(mergedKept.server.empty());
  EXPECT_EQ(mergedOther, own.at("Smith"));
  EXPECT_EQ(undoneKept, own.at("SMITH"));
  EXPECT_EQ(undoneOther, own.at("Smith"));
}

// A card file the user may not write lists its duplicates; Merge is off.
TEST_F(DuplicateCardsTest, ACardFileOpenForReadingListsButDoesNotMerge) {
  makeCardFile({{"Smith", "John"}, {"SMITH", "JOHN"}});
  storage::ReadOnlyFilesFileSystem readOnly(storage::fileSystem(), {path});
  storage::DosFileSystem* previous = storage::setFileSystem(&readOnly);
  rt.click(control::FindDuplicatesItem)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.rows(dialog::GroupList).size(), 1u);
        EXPECT_FALSE(r.enabled(dialog::MergeButton));
      })
      .pressKey(dialog::GroupList, quillet::runtime::key::Enter)
      .click(dialog::CloseButton)
      .then([this](ScriptedRuntime& r) {
        EXPECT_EQ(rows(), (Rows{"Smith, John", "SMITH, JOHN"}));
        EXPECT_EQ(r.currentWindowName(), quillet::runtime::kMainWindow);
      });
  app::MainProcedure();
  storage::setFileSystem(previous);
  EXPECT_EQ(live().size(), 2u);
  EXPECT_EQ(stored().size(), 2u);
}

}  // namespace
