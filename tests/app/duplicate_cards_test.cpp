// Merging duplicate cards when a write of the card file fails, and on a
// card file open for reading only. The user's session itself is the
// scenario tests/scenarios/duplicates_merge.play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_procedure.h"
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
