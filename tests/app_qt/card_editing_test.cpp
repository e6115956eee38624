// Editing in the real window: a user clicks a card, types into the form,
// saves, takes the contents proposal, undoes, and finds the card again;
// the card file holds what was typed.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "support/program_run.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::app::testing {
namespace {

namespace control = runtime::control;
using runtime::qt::QtRuntime;

using quillet::testing::TestFile;

// Only the fields in which the tests' cards differ; writeCards gives each card the first name
// "John".
struct Card {
  const char* last;
  const char* category;
};

// "LAST|CONTENTS" of each live card on disk, in record order.
std::vector<std::string> liveCards(const std::string& path) {
  TestFile f(path);
  std::vector<std::string> out;
  f.op(tables::kOpenTable, tables::kModeOpenDenyNone);
  f.op(tables::kSetRecordOrder);
  f.op(tables::kNextRecord);  // the header
  while (f.op(tables::kNextRecord) == 0)
    if (f.record.DELETED == 0)
      out.push_back(std::string(base::clip(base::textOf(f.record.LASTNAME))) + "|" +
                    std::string(base::clip(base::textOf(f.record.CONTENTS))));
  return out;
}

// Rows count from 1 here, as in the runtime's choice(), while Qt counts from 0: row 2 is model
// index 1. The click goes to the viewport because visualRect is given in its coordinates.
void clickRow(QtRuntime& rt, int row) {
  auto* view = qobject_cast<QListView*>(rt.controlWidget(control::CardListBox));
  ASSERT_NE(view, nullptr);
  QRect r = view->visualRect(view->model()->index(row - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Focus moves only within the active window; the platform activates it
// asynchronously, so wait for it, never for a fixed time.
void activate(QtRuntime& rt) {
  QWidget* window = rt.windowWidget();
  window->activateWindow();
  // The wait ends as soon as the window is active; 5000 ms is only the limit after which it fails.
  ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
}

void click(QtRuntime& rt, int c) { QTest::mouseClick(rt.controlWidget(c), Qt::LeftButton); }

QLineEdit* entry(QtRuntime& rt, int c) { return qobject_cast<QLineEdit*>(rt.controlWidget(c)); }
QPlainTextEdit* textBox(QtRuntime& rt, int c) { return qobject_cast<QPlainTextEdit*>(rt.controlWidget(c)); }
bool enabled(QtRuntime& rt, int c) { return rt.controlWidget(c)->isEnabled(); }

// A fresh home whose profile names `file`, written with `cards`.
std::filesystem::path prepareHome(const char* folder, std::string& file, std::vector<Card> cards) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / folder;
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "quillet");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  file = (home / "cards.qlt").string();
  std::vector<quillet::testing::ListedCard> listed;
  for (const Card& card : cards) listed.push_back({card.last, "John", card.category});
  quillet::testing::MakeListedCardFile(file, listed);
  std::ofstream(home / "quillet" / "QUILLET.INI") << "[CurrentFile]\nQuilletFile=" << file << "\n";
  ResetAppState();
  return home;
}

QTabBar* tabBar(QtRuntime& rt) { return qobject_cast<QTabBar*>(rt.controlWidget(control::TabSheet)); }

// Expects the find dialog to be open already, so it has to run in a step after the one that clicks
// the find button.
void findText(QtRuntime& rt, const char* text) {
  activate(rt);
  QTest::keyClicks(entry(rt, runtime::find_dialog::FindWhatEntry), text);
  click(rt, runtime::find_dialog::FindOkButton);
}

// Each step ends with the input whose effect the next step checks, which gives the program's loop
// the chance to handle it in between.
TEST(EditingInTheWindow, TypedCardsAreSavedUndoneAndFound) {
  std::string file;
  std::filesystem::path home = prepareHome("quillet-qt-editing", file, {{"Baker", ""}, {"Smith", ""}});

  ProgramRun program;
  program.then([](QtRuntime& rt) {
    activate(rt);
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, John", "Smith, John"}));
    clickRow(rt, 2);
  });
  program.then([](QtRuntime& rt) {
    ASSERT_EQ(entry(rt, control::LastNameEntry)->text().toStdString(), "Smith");
    EXPECT_FALSE(enabled(rt, control::SaveButton));
    click(rt, control::LastNameEntry);
    // With the old name selected, typing replaces it; otherwise the new letters would be added to
    // "Smith".
    entry(rt, control::LastNameEntry)->selectAll();
    QTest::keyClicks(entry(rt, control::LastNameEntry), "Smyth");
  });
  program.then([](QtRuntime& rt) {
    EXPECT_TRUE(enabled(rt, control::SaveButton));  // entering a field starts editing
    click(rt, control::SaveButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, John", "Smyth, John"}));
    // Saving fills the list again, and the saved card has to stay the chosen one.
    EXPECT_EQ(rt.choice(control::CardListBox), 2);
    EXPECT_FALSE(enabled(rt, control::SaveButton));
    EXPECT_TRUE(enabled(rt, control::UndoButton));
    click(rt, control::ContentsBox);
  });
  program.then([](QtRuntime& rt) {
    // The proposal is selected, so typing replaces it.
    QPlainTextEdit* contents = textBox(rt, control::ContentsBox);
    // This card has no contents, so entering the box puts in a proposal, built with the last name
    // saved a moment ago.
    EXPECT_EQ(contents->textCursor().selectedText().toStdString(), "Mr. John Smyth");
    QTest::keyClicks(contents, "Lunch on Fridays");
    click(rt, control::SaveButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(textBox(rt, control::ContentsBox)->toPlainText().toStdString(), "Lunch on Fridays");
    saveScreenshot(rt.windowWidget(), "program_card_saved");
    click(rt, control::UndoButton);
  });
  program.then([](QtRuntime& rt) {
    // Undo takes back only the latest save: the contents are empty again, as before "Lunch on
    // Fridays", while "Smyth" from the first save stays.
    EXPECT_EQ(textBox(rt, control::ContentsBox)->toPlainText().toStdString(), "");
    EXPECT_EQ(entry(rt, control::LastNameEntry)->text().toStdString(), "Smyth");
    click(rt, control::FindButton);
  });
  program.then([](QtRuntime& rt) {
    // The find dialog is the current window now.
    activate(rt);
    // Typed in small letters on purpose: the card is found only because case is ignored, and the
    // tab's title then shows the text in capitals.
    QTest::keyClicks(entry(rt, runtime::find_dialog::FindWhatEntry), "smyth");
    click(rt, runtime::find_dialog::IgnoreCaseCheck);
    click(rt, runtime::find_dialog::FindOkButton);
  });
  program.then([](QtRuntime& rt) {
    QTabBar* bar = tabBar(rt);
    ASSERT_NE(bar, nullptr);
    // One tab for all cards and one for the result. The tab bar counts from 0, so the result is
    // tab 1.
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->tabText(1).toStdString(), "Has \"SMYTH\"");
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smyth, John"}));
    // The card found is shown in the form with the matching text selected.
    EXPECT_EQ(entry(rt, control::LastNameEntry)->selectedText().toStdString(), "Smyth");
    // Ends the program's loop, so that run() returns and the file can be read.
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  // The empty contents after "Smyth|" show that the undo reached the disk and not just the form.
  EXPECT_EQ(liveCards(file), (std::vector<std::string>{"Baker|", "Smyth|"}));
  std::filesystem::remove_all(home);
}

// The selected tab is the one whose list is shown, after a find from a tab
// the user chose, and after a save on the result tab goes back to "ALL".
TEST(EditingInTheWindow, SelectedTabFollowsFindAndSave) {
  std::string file;
  // Only Baker has a category, so there is one category tab, and Smith is not in its list.
  std::filesystem::path home = prepareHome("quillet-qt-tabs", file, {{"Baker", "Club"}, {"Smith", ""}});
  ProgramRun program;
  program.then([](QtRuntime& rt) {
    activate(rt);
    ASSERT_EQ(tabBar(rt)->count(), 2);
    tabBar(rt)->setCurrentIndex(1);  // "Club", as a click would choose it
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, John"}));
    click(rt, control::FindButton);
  });
  program.then([](QtRuntime& rt) { findText(rt, "Smith"); });
  program.then([](QtRuntime& rt) {
    ASSERT_EQ(tabBar(rt)->count(), 3);
    // The find starts on "Club", which does not list Smith, so a hit shows that the search is not
    // limited to the chosen tab.
    EXPECT_EQ(tabBar(rt)->tabText(tabBar(rt)->currentIndex()).toStdString(), "Has \"Smith\"");
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smith, John"}));
    click(rt, control::FirstNameEntry);
    // Nothing is selected first: the click lands to the right of the short name, so the letters
    // are added at its end and "John" becomes "Johnny".
    QTest::keyClicks(entry(rt, control::FirstNameEntry), "ny");
    click(rt, control::SaveButton);
  });
  program.then([](QtRuntime& rt) {
    // The save leaves the result tab for the first one, so the list holds both cards again, with
    // the new first name.
    EXPECT_EQ(tabBar(rt)->currentIndex(), 0);
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, John", "Smith, Johnny"}));
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

// The card acted on stays selected: a save among cards listed under one
// text selects the saved card's own row, and an undo that brings back a
// category tab before the selected one keeps the selection on the tab
// whose cards are shown.
TEST(EditingInTheWindow, TheCardActedOnStaysSelected) {
  std::string file;
  std::filesystem::path home =
      prepareHome("quillet-qt-own-row", file, {{"Smith", "Work"}, {"Smith", "Home"}, {"Cole", "Club"}});
  auto category = [] { return std::string(base::clip(base::textOf(App().QLT.CATEGORY))); };
  ProgramRun program;
  program.then([](QtRuntime& rt) {
    activate(rt);
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Cole, John", "Smith, John", "Smith, John"}));
    clickRow(rt, 3);
  });
  program.then([&](QtRuntime& rt) {
    EXPECT_EQ(category(), "Home");
    click(rt, control::ContentsBox);
  });
  program.then([](QtRuntime& rt) {
    QTest::keyClicks(textBox(rt, control::ContentsBox), "Lunch");  // replaces the selected proposal
    click(rt, control::SaveButton);
  });
  program.then([&](QtRuntime& rt) {
    EXPECT_EQ(rt.choice(control::CardListBox), 3);
    EXPECT_EQ(category(), "Home");
    EXPECT_EQ(textBox(rt, control::ContentsBox)->toPlainText().toStdString(), "Lunch");
    saveScreenshot(rt.windowWidget(), "program_own_row_saved");
    clickRow(rt, 1);
  });
  program.then([](QtRuntime& rt) { click(rt, control::DeleteButton); });
  program.then([](QtRuntime& rt) { tabBar(rt)->setCurrentIndex(1); });  // "Club", now empty: it goes
  program.then([](QtRuntime& rt) {
    ASSERT_EQ(tabBar(rt)->count(), 3);
    tabBar(rt)->setCurrentIndex(2);  // "Work"
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smith, John"}));
    click(rt, control::UndoButton);
  });
  program.then([&](QtRuntime& rt) {
    QTabBar* bar = tabBar(rt);
    ASSERT_EQ(bar->count(), 4);
    EXPECT_EQ(bar->tabText(bar->currentIndex()).toStdString(), "Work");
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smith, John"}));
    EXPECT_EQ(category(), "Work");
    saveScreenshot(rt.windowWidget(), "program_undo_brings_back_tab");
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  EXPECT_EQ(liveCards(file), (std::vector<std::string>{"Smith|", "Cole|", "Smith|Lunch"}));
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
