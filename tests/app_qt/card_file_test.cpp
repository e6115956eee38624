// The program in its real window on a real card file: the profile names the
// file, the list shows its cards, the tabs its categories in order, and a
// tab and a letter pick the rows a user expects.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "runtime/control_numbers.h"
#include "support/program_run.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::app::testing {
namespace {

namespace control = runtime::control;
using runtime::qt::QtRuntime;

using Card = quillet::testing::ListedCard;

// A fresh home folder whose profile names its card file of `list`: the
// file the program opens at start. Answers the card file's path.
std::string homeWithCardFile(const std::filesystem::path& home, std::initializer_list<Card> list) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "quillet");
  // Both folders are redirected before the program starts, so it reads the profile written below
  // and not the one of the user running the tests.
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  std::string file = (home / "cards.qlt").string();
  quillet::testing::MakeListedCardFile(file, list);
  // The stream is a temporary, closed at the end of this statement, so the profile is complete on
  // disk before the program reads it.
  std::ofstream(home / "quillet" / "QUILLET.INI") << "[CurrentFile]\nQuilletFile=" << file << "\n";
  return file;
}

// Reads what the window shows, not the application's state. A control that isn't a line edit gives
// "(no entry)", which fails the comparison instead of crashing on a null pointer.
std::string shownLastName(QtRuntime& rt) {
  auto* edit = qobject_cast<QLineEdit*>(rt.controlWidget(control::LastNameEntry));
  return edit ? edit->text().toStdString() : std::string("(no entry)");
}

TEST(ProgramOnACardFile, ShowsItsListAndTabsAndBrowsesByTabAndLetter) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-card-file";
  // Written out of order on purpose of the checks below: the list must sort the names, and the two
  // "Work" cards must share one tab.
  std::string file = homeWithCardFile(home, {{"Nolan", "Ann", "Work"}, {"Adams", "Bob", "Home"}, {"Baker", "Cy", "Work"}});

  ProgramRun program;
  program.then([&](QtRuntime& rt) {
    EXPECT_EQ(rt.windowWidget()->windowTitle().toStdString(), "Quillet - A Personal Card File (" + file + ")");
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Adams, Bob", "Baker, Cy", "Nolan, Ann"}));
    EXPECT_EQ(shownLastName(rt), "Adams");
    auto* bar = qobject_cast<QTabBar*>(rt.controlWidget(control::TabSheet));
    ASSERT_NE(bar, nullptr);
    // "ALL" and the two categories. The bar counts from 0, so "ALL" is 0, "Home" 1 and "Work" 2.
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(1).toStdString(), "Home");
    EXPECT_EQ(bar->tabText(2).toStdString(), "Work");
    saveScreenshot(rt.windowWidget(), "program_card_file");
    // The effect is checked in the next step, once the program has handled the change of tab.
    bar->setCurrentIndex(2);  // as a click on "Work"
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, Cy", "Nolan, Ann"}));
    EXPECT_EQ(shownLastName(rt), "Baker");
    EXPECT_TRUE(rt.controlWidget(control::ShowAllButton)->isEnabled());
    // No card on this tab begins with M, so the letter leads on to the next name, Nolan. The
    // letter buttons are numbered in a row from LetterA: M is LetterA + 12.
    QTest::mouseClick(rt.controlWidget(control::LetterA + ('M' - 'A')), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    // The runtime counts rows from 1, so 2 is "Nolan, Ann", below "Baker, Cy".
    EXPECT_EQ(rt.choice(control::CardListBox), 2);
    EXPECT_EQ(shownLastName(rt), "Nolan");
    auto* letterN = qobject_cast<QAbstractButton*>(rt.controlWidget(control::LetterA + ('N' - 'A')));
    ASSERT_NE(letterN, nullptr);
    EXPECT_TRUE(letterN->isChecked());  // the bar marks the letter of the shown card
    QTest::mouseClick(rt.controlWidget(control::ShowAllButton), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    // The sheet shows "ALL" with the list, also after the card is read again.
    EXPECT_EQ(rows(rt).size(), 3u);
    // Counted from 1 as well: this is the tab the bar itself has at index 0.
    EXPECT_EQ(rt.choice(control::TabSheet), 1);
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

TEST(ProgramOnACardFile, ListsNamesOfEveryScriptInTheRootOrder) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-world-names";
  // Accented letters sort with their base letter, so Ångström falls between Adams and Müller, and
  // Øster before "van der Berg". Case doesn't part names either: the small v comes before Young.
  // The Han names follow the Latin ones, 佐 (U+4F50) before 李 (U+674E).
  homeWithCardFile(home, {{"Young", "Ann", ""},
                          {"van der Berg", "Anna", ""},
                          {"Øster", "Per", ""},
                          {"Ångström", "Eva", ""},
                          {"Müller", "Jörg", ""},
                          {"李", "小龙", ""},
                          {"佐藤", "花子", ""},
                          {"Adams", "Zoë", ""}});

  ProgramRun program;
  program.then([](QtRuntime& rt) {
    // The tests' C.UTF-8 locale: the root collation.
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Adams, Zoë", "Ångström, Eva", "Müller, Jörg", "Øster, Per",
                                                  "van der Berg, Anna", "Young, Ann", "佐藤, 花子", "李, 小龙"}));
    saveScreenshot(rt.windowWidget(), "program_world_names");
    // The letter bar must agree with the list's order: O has to reach Øster, and V in the next
    // step the name with a small v.
    QTest::mouseClick(rt.controlWidget(control::LetterA + ('O' - 'A')), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(shownLastName(rt), "Øster");
    QTest::mouseClick(rt.controlWidget(control::LetterA + ('V' - 'A')), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(shownLastName(rt), "van der Berg");
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

TEST(ProgramOnACardFile, EscapeInTheLastExportDialogForgetsTheTypedStamp) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-last-export";
  homeWithCardFile(home, {{"Nolan", "Ann", "Work"}});

  ProgramRun program;
  const std::int32_t fileStamp = 0;  // the header's changed date as written above
  program.then([](QtRuntime& rt) { pickMenuItem(rt, "SetLastExportItem"); });
  program.then([](QtRuntime& rt) {
    QWidget* dialog = rt.windowWidget();
    // While a dialog is open, the runtime's current window is that dialog, so windowWidget() and
    // controlWidget() refer to it.
    ASSERT_EQ(dialog->objectName(), runtime::kExportDialog);
    dialog->activateWindow();
    // Keys need a focus widget, and there is one only in the active window. Activation arrives
    // later from the platform, hence the wait, of 5 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000));
    QWidget* date = rt.controlWidget(runtime::export_dialog::DateEntry);
    // Nothing was clicked, so this also checks that the dialog opens with the cursor in its date.
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(date, "123197");
    QTest::keyClick(date, Qt::Key_Tab);  // left: the typed date is taken
  });
  program.then([](QtRuntime& rt) {
    // The typed 123197 is held as the single number 71956. Seeing it here proves that the state
    // did change, so the check after Escape shows a value put back and not one that was never
    // touched.
    EXPECT_EQ(App().LastExportDate, 71956);
    // Escape is pressed in the time entry, after the date was already taken, so closing the dialog
    // has to undo more than the text of the current entry.
    QTest::keyClick(rt.controlWidget(runtime::export_dialog::TimeEntry), Qt::Key_Escape);
  });
  program.then([&](QtRuntime& rt) {
    EXPECT_EQ(rt.windowWidget()->objectName(), runtime::kMainWindow);
    EXPECT_EQ(App().LastExportDate, fileStamp);
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

TEST(ProgramOnACardFile, FindOpensWithItsLastTextSelectedSoTypingReplacesIt) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-find-again";
  homeWithCardFile(home, {{"Nolan", "Ann", "Work"}, {"Baker", "Cy", "Work"}});

  ProgramRun program;
  // Makes a step that types into the open find dialog and confirms with Return. The step runs only
  // later, inside run(), so it copies the pointer; the literals it points to live as long as the
  // program.
  auto typeIntoFind = [](const char* text) {
    return [text](QtRuntime& rt) {
      QWidget* dialog = rt.windowWidget();
      ASSERT_EQ(dialog->objectName(), runtime::kFindDialog);
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000));
      auto* entry = qobject_cast<QLineEdit*>(rt.controlWidget(runtime::find_dialog::FindWhatEntry));
      // The text is typed without a click or a selection first, as either would hide whether the
      // dialog prepares its entry itself.
      ASSERT_EQ(QApplication::focusWidget(), entry);
      QTest::keyClicks(entry, text);
      QTest::keyClick(entry, Qt::Key_Return);
    };
  };
  program.then([](QtRuntime& rt) { pickMenuItem(rt, "FindItem"); });
  program.then(typeIntoFind("Nolan"));
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), std::vector<std::string>{"Nolan, Ann"});
    pickMenuItem(rt, "FindItem");
  });
  program.then([typeIntoFind](QtRuntime& rt) {
    auto* entry = qobject_cast<QLineEdit*>(rt.controlWidget(runtime::find_dialog::FindWhatEntry));
    ASSERT_NE(entry, nullptr);
    // Without this selection the typing below would add to "Nolan" instead of replacing it, and
    // the search would not be for "Baker".
    EXPECT_EQ(entry->selectedText().toStdString(), "Nolan");
    // Called at once with this step's runtime, not queued: the selection must be checked and typed
    // over in the same dialog.
    typeIntoFind("Baker")(rt);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), std::vector<std::string>{"Baker, Cy"});
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

// File > Find Duplicate Cards... in the real window: the dialog lists the
// group, Enter merges it, Close returns to the list with one card, Undo
// brings both back.
TEST(ProgramOnACardFile, FindDuplicateCardsMergesAGroupAndUndoTakesItBack) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-duplicates";
  // Two cards with one name, differing in case and category, make the group; Baker belongs to none
  // and must come through unchanged.
  homeWithCardFile(home, {{"Nolan", "Ann", "Work"}, {"Baker", "Cy", "Work"}, {"NOLAN", "ANN", "Home"}});

  ProgramRun program;
  program.then([](QtRuntime& rt) { pickMenuItem(rt, "FindDuplicatesItem"); });
  program.then([](QtRuntime& rt) {
    QWidget* dialog = rt.windowWidget();
    ASSERT_EQ(dialog->objectName(), runtime::kDuplicatesDialog);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000));
    QWidget* list = rt.controlWidget(runtime::duplicates_dialog::GroupList);
    // Return is sent to the list without a click, so the list must have the focus from the start.
    ASSERT_EQ(QApplication::focusWidget(), list);
    saveScreenshot(dialog, "program_duplicates_dialog");
    QTest::keyClick(list, Qt::Key_Return);
  });
  program.then([](QtRuntime& rt) {
    // The only group is merged, so there is nothing left to merge, while the dialog itself stays
    // open until Close.
    EXPECT_FALSE(rt.controlWidget(runtime::duplicates_dialog::MergeButton)->isEnabled());
    QTest::mouseClick(rt.controlWidget(runtime::duplicates_dialog::CloseButton), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rt.windowWidget()->objectName(), runtime::kMainWindow);
    // The merged card keeps the spelling "Nolan, Ann", and the form shows that card on return.
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, Cy", "Nolan, Ann"}));
    EXPECT_EQ(shownLastName(rt), "Nolan");
    saveScreenshot(rt.windowWidget(), "program_duplicates_merged");
    EXPECT_TRUE(rt.controlWidget(control::UndoButton)->isEnabled());
    pickMenuItem(rt, "UndoItem");
  });
  program.then([](QtRuntime& rt) {
    // One Undo takes back the whole merge: the second card returns with its own capitals.
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Baker, Cy", "Nolan, Ann", "NOLAN, ANN"}));
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

TEST(ProgramOnACardFile, PrintPreviewShowsTheShownTabsCards) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-print";
  homeWithCardFile(home, {{"Nolan", "Ann", "Work"}, {"Adams", "Bob", "Home"}, {"Baker", "Cy", "Work"}});

  ProgramRun program;
  program.then([](QtRuntime& rt) {
    EXPECT_TRUE(rt.controlWidget(control::FindButton)->isEnabled());  // a card file is open
    // Chosen before printing, so that only two of the three cards may reach the job.
    qobject_cast<QTabBar*>(rt.controlWidget(control::TabSheet))->setCurrentIndex(2);  // "Work"
  });
  bool previewed = false;
  // The preview opens once the program has the menu's event: looked for
  // until it is there, then closed.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    // Stopped before the window is resized and captured, so that the handler doesn't run twice for
    // one preview.
    poll.stop();
    previewed = true;
    preview->resize(640, 760);
    saveScreenshot(preview, "program_print_preview");
    // The program waits in the modal preview; closing it lets the run go on to the next step.
    preview->reject();
  });
  program.then([&](QtRuntime& rt) {
    rt.setHeadlessDialogs(false);  // the real preview, closed by the poll
    poll.start(10);
    pickMenuItem(rt, "PrintPreviewItem");
  });
  program.then([&](QtRuntime& rt) {
    rt.setHeadlessDialogs(true);
    EXPECT_TRUE(previewed);
    // The runtime records the job for the real preview too, so its contents can be checked without
    // reading the drawn page.
    ASSERT_EQ(rt.shownPrints().size(), 1u);
    const runtime::PrintJob& job = rt.shownPrints()[0];
    ASSERT_EQ(job.cards.size(), 2u);
    // The cards keep the list's order by last name, Baker before Nolan, though each is printed
    // with the first name in front.
    EXPECT_EQ(job.cards[0].name, "Cy Baker");
    EXPECT_EQ(job.cards[1].name, "Ann Nolan");
    // The title takes the file's name without its folder, then the shown tab.
    EXPECT_EQ(job.title, "Quillet - cards.qlt - Work");
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
