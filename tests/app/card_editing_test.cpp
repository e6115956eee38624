// Saving, deleting and undoing when a write of the card file fails, and the
// versions a save leaves on disk. The user's sessions themselves are
// scenario scripts (tests/scenarios/); these cases need a failing table
// operation or a look at every record on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/card_records.h"
#include "app/main_procedure.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "support/card_file_app.h"
#include "support/failing_commit.h"
#include "support/operation_fault.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"
#include "tables/operations.h"
#include "tables/physical_file.h"
#include "tables/transactions.h"

namespace control = quillet::runtime::control;
namespace cards = quillet::cards;
namespace base = quillet::base;
namespace ui = quillet::ui;
namespace tables = quillet::tables;
namespace app = quillet::app;
using quillet::runtime::ScriptedRuntime;
using quillet::testing::CardFileApp;
using quillet::testing::FailingCommit;
using quillet::testing::OperationFault;
using quillet::testing::StoredRecord;
using Rows = std::vector<std::string>;

namespace {

std::string text(const ScriptedRuntime& r, int c) { return r.text(c); }

class CardEditingTest : public CardFileApp {
 protected:
  OperationFault fault;
};

TEST_F(CardEditingTest, EachSaveLeavesTheOldVersionDeletedWithTheSameCreatedStamp) {
  makeCardFile({{"Baker", "Ann"}, {"Smith", "John"}});
  rt.chooseRow(control::CardListBox, 2)
      .enter(control::FirstNameEntry, "Johnny")
      .click(control::SaveButton)
      .enter(control::FirstNameEntry, "Jon")
      .click(control::SaveButton)
      .then([&](ScriptedRuntime& r) {
        EXPECT_EQ(rows(), (Rows{"Baker, Ann", "Smith, Jon"}));
        EXPECT_EQ(r.choice(control::CardListBox), 2);
        EXPECT_FALSE(r.enabled(control::SaveButton));
        EXPECT_TRUE(r.enabled(control::UndoButton));
      });
  app::MainProcedure();

  std::vector<StoredRecord> smith;
  for (const StoredRecord& r : stored())
    if (r.last() == "Smith") smith.push_back(r);
  ASSERT_EQ(smith.size(), 3u);
  EXPECT_TRUE(smith[0].deleted() && smith[1].deleted() && !smith[2].deleted());
  for (const StoredRecord& r : smith) EXPECT_EQ(r.record.created(), smith[0].record.created());
  EXPECT_EQ(base::clip(base::textOf(smith[2].record.FIRSTNAME)), "Jon");
  EXPECT_EQ(smith[2].record.changed(), (cards::Stamp{quillet::clock::TODAY(), quillet::clock::CLOCK()}));
  EXPECT_LT(smith[1].position, smith[2].position);

  // The next load purges the deleted versions.
  app::ResetAppState();
  rt.then([](ScriptedRuntime&) {});
  app::MainProcedure();
  std::vector<StoredRecord> after = stored();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].position, smith[2].position);
}

// Each write of a save can fail, whether Save or a click on another card
// saves: the file keeps the shown version, the list its rows and the shown
// card's selection, the form the edits; the failure is shown.
TEST_F(CardEditingTest, AFailedSaveLosesNothingAndIsReported) {
  struct Case {
    std::uint16_t failing;  // 0: the commit
    const char* message;
    bool byRowClick;
    const char* error = "Access Denied";
  };
  for (const Case& c : {Case{tables::kLockTableFor, "Can't Save Card", false, "Unable To Log Transaction"},
                        Case{tables::kPutRecord, "Can't Save Card", false},
                        Case{tables::kAddRecord, "Can't Add Saved Record", false},
                        Case{0, "Can't Commit Saved Card", false}, Case{tables::kPutRecord, "Can't Save Card", true},
                        Case{0, "Can't Commit Saved Card", true}}) {
    SCOPED_TRACE(std::string(c.message) + (c.byRowClick ? ", by a row click" : ""));
    TearDown();
    SetUp();
    makeCardFile({{"Baker", "Ann"}, {"Smith", "John", "Acme", true}});
    const std::size_t seen = rt.messageBoxes().size();  // one runtime for all cases
    FailingCommit commit;
    tables::FileBackend* before = tables::setFileBackend(&commit);
    rt.answerMessageBox();
    rt.chooseRow(control::CardListBox, 3)
        .enter(control::LastNameEntry, "Smyth")
        .then([&](ScriptedRuntime&) {
          if (c.failing) fault.arm(c.failing);
          commit.armed = c.failing == 0;
        });
    if (c.byRowClick)
      rt.chooseRow(control::CardListBox, 2);
    else
      rt.click(control::SaveButton);
    rt.then([&](ScriptedRuntime& r) {
          ASSERT_EQ(r.messageBoxes().size(), seen + 1);
          EXPECT_EQ(r.messageBoxes().back().caption, c.message);
          EXPECT_EQ(r.messageBoxes().back().text, std::string(10, ' ') + c.error);
          EXPECT_EQ(rows(), (Rows{"Acme (John Smith)", "Baker, Ann", "Smith, John (Acme)"}));
          EXPECT_EQ(r.choice(control::CardListBox), 3);
          EXPECT_EQ(text(r, control::LastNameEntry), "Smyth");
          EXPECT_EQ(base::clip(base::textOf(app::App().QLT.LASTNAME)), "Smyth");
          EXPECT_TRUE(r.enabled(control::SaveButton));
          EXPECT_FALSE(r.enabled(control::UndoButton));
          // The file holds the shown version, live, with no transaction left open.
          EXPECT_FALSE(tables::transactionActive());
          cards::CardRecord edits = app::App().QLT;
          EXPECT_TRUE(app::ReadCardAt(app::App().CurrentPosition));
          EXPECT_EQ(app::App().QLT.DELETED, 0);
          EXPECT_EQ(base::clip(base::textOf(app::App().QLT.LASTNAME)), "Smith");
          app::App().QLT = edits;
          fault.disarm();
        })
        // Nothing was left open: the next save goes through.
        .click(control::SaveButton)
        .then([&](ScriptedRuntime& r) {
          EXPECT_EQ(rows(), (Rows{"Acme (John Smyth)", "Baker, Ann", "Smyth, John (Acme)"}));
          EXPECT_EQ(r.messageBoxes().size(), seen + 1);
        });
    app::MainProcedure();
    tables::setFileBackend(before);
    std::vector<StoredRecord> all = stored();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1].deleted());
    EXPECT_EQ(all[1].last(), "Smith");
    EXPECT_FALSE(all[2].deleted());
    EXPECT_EQ(all[2].last(), "Smyth");
  }
}

// A new card whose save fails stays pending with its row.
TEST_F(CardEditingTest, AFailedSaveOfANewCardKeepsItPending) {
  makeCardFile({{"Baker", "Ann"}});
  rt.answerMessageBox();
  rt.click(control::NewButton)
      .enter(control::LastNameEntry, "Nolan")
      .then([&](ScriptedRuntime&) { fault.arm(tables::kAddRecord); })
      .click(control::SaveButton)
      .then([&](ScriptedRuntime& r) {
        EXPECT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_EQ(rows(), (Rows{"Baker, Ann", ""}));
        EXPECT_EQ(r.choice(control::CardListBox), 2);
        EXPECT_FALSE(r.enabled(control::NewButton));
        EXPECT_EQ(text(r, control::LastNameEntry), "Nolan");
        fault.disarm();
      })
      .click(control::SaveButton)
      .then([&](ScriptedRuntime& r) {
        EXPECT_EQ(rows(), (Rows{"Baker, Ann", "Nolan"}));
        EXPECT_TRUE(r.enabled(control::NewButton));
      });
  app::MainProcedure();
  EXPECT_EQ(live().size(), 2u);
}

// A failed write of Delete or of an undo is reported, and the list shows
// what the file holds.
TEST_F(CardEditingTest, FailedDeleteAndUndoWritesAreReported) {
  makeCardFile({{"Baker", "Ann"}, {"Smith", "John"}});
  rt.answerMessageBox().answerMessageBox().answerMessageBox();
  rt.chooseRow(control::CardListBox, 2)
      .then([&](ScriptedRuntime&) { fault.arm(tables::kPutRecord); })
      .click(control::DeleteButton)
      .then([&](ScriptedRuntime& r) {
        ASSERT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_EQ(r.messageBoxes()[0].caption, "Can't Delete Card");
        EXPECT_EQ(rows(), (Rows{"Baker, Ann", "Smith, John"}));
        EXPECT_FALSE(r.enabled(control::UndoButton));
        fault.disarm();
      })
      .click(control::DeleteButton)
      .then([&](ScriptedRuntime&) {
        EXPECT_EQ(rows(), (Rows{"Baker, Ann"}));
        fault.arm(tables::kPutRecord);
      })
      .click(control::UndoButton)
      .then([&](ScriptedRuntime& r) {
        ASSERT_EQ(r.messageBoxes().size(), 2u);
        EXPECT_EQ(r.messageBoxes()[1].caption, "Can't Put Undo Delete Record");
        EXPECT_EQ(rows(), (Rows{"Baker, Ann"}));
        EXPECT_TRUE(r.enabled(control::UndoButton));  // the entry stays
        // The next command acts on the card shown, not on the deleted one.
        EXPECT_EQ(app::CurrentRecordPosition(), app::App().CurrentPosition);
        EXPECT_TRUE(app::App().QLT == app::App().ShownCopy);
        fault.disarm();
      })
      .click(control::UndoButton)
      .then([&](ScriptedRuntime& r) {
        EXPECT_EQ(rows(), (Rows{"Baker, Ann", "Smith, John"}));
        EXPECT_EQ(r.choice(control::CardListBox), 2);
        EXPECT_FALSE(r.enabled(control::UndoButton));
      });
  app::MainProcedure();
  EXPECT_EQ(live().size(), 2u);
}

// The undo of a save fails at its second write: the new version, already
// marked deleted, is made live again, so the card is still there.
TEST_F(CardEditingTest, AnUndoOfASaveThatFailsHalfwayKeepsTheCard) {
  makeCardFile({{"Smith", "John"}});
  rt.answerMessageBox();
  rt.chooseRow(control::CardListBox, 1)
      .enter(control::FirstNameEntry, "Jon")
      .click(control::SaveButton)
      .then([&](ScriptedRuntime&) { fault.arm(tables::kPutRecord, 1); })
      .click(control::UndoButton)
      .then([&](ScriptedRuntime& r) {
        ASSERT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_EQ(r.messageBoxes()[0].caption, "Can't Put Undo Old Record");
        EXPECT_EQ(rows(), (Rows{"Smith, Jon"}));
        EXPECT_EQ(text(r, control::FirstNameEntry), "Jon");
        EXPECT_TRUE(r.enabled(control::UndoButton));
        fault.disarm();
      })
      .click(control::UndoButton)
      .then([&](ScriptedRuntime& r) {
        EXPECT_EQ(rows(), (Rows{"Smith, John"}));
        EXPECT_FALSE(r.enabled(control::UndoButton));
      });
  app::MainProcedure();
  std::vector<StoredRecord> cards = live();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(base::clip(base::textOf(cards[0].record.FIRSTNAME)), "John");
}

// New whose placeholder cannot be written leaves no pending card behind.
TEST_F(CardEditingTest, ANewCardWithoutItsPlaceholderIsNotPending) {
  makeCardFile({{"Baker", "Ann"}});
  rt.answerMessageBox();
  rt.chooseRow(control::CardListBox, 1)
      .then([&](ScriptedRuntime&) { fault.arm(tables::kAddRecord); })
      .click(control::NewButton)
      .then([&](ScriptedRuntime& r) {
        ASSERT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_EQ(r.messageBoxes()[0].caption, "Can't Add New Card");
        EXPECT_EQ(rows(), (Rows{"Baker, Ann"}));
        EXPECT_EQ(text(r, control::LastNameEntry), "Baker");
        EXPECT_TRUE(r.enabled(control::NewButton));
        EXPECT_FALSE(r.enabled(control::UndoButton));
        EXPECT_EQ(app::App().PendingNewCard, 0);
      });
  app::MainProcedure();
  EXPECT_EQ(stored().size(), 1u);
}

}  // namespace
