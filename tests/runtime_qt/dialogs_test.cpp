// The dialogs over the main window: dates and times kept as typed,
// the default button, modality; and the desktop's boxes and file dialogs.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include "base/fixed_text.h"
#include "clock/standard_date.h"
#include "runtime/list_source.h"
#include "runtime/qt/desktop_dialogs.h"
#include "support/window_fixture.h"

namespace quillet::runtime::qt::testing {
namespace {

using DialogTest = MainWindowOpen;

TEST_F(DialogTest, ExportDialogKeepsWhatIsTypedAndTakesTheMonthFirst) {
  // Zero in both variables is the state with nothing stored yet: the date shows as blanks between
  // its slashes and the time as 0:00.
  std::int32_t date = 0, time = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kExportDialog,
                                 {Binding::longNumber(&date), Binding::longNumber(&time)}));
  auto* dialog = qobject_cast<QDialog*>(runtime.windowWidget());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Set Last Export Date and Time");
  // Application modality is what keeps the main window from taking input while the dialog is open.
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  auto* dateEntry = static_cast<QLineEdit*>(widget(export_dialog::DateEntry));
  auto* timeEntry = static_cast<QLineEdit*>(widget(export_dialog::TimeEntry));
  EXPECT_EQ(dateEntry->text(), "  /  /  ");
  EXPECT_EQ(timeEntry->text(), " 0:00");
  runtime.setCaption(export_dialog::StoredStampString, "Stored: 1 January 1997, 9:30");

  // Dates are day numbers, so the last day of 1997 is 71592 + 364 = 71956.
  date = 71592;     // 1 January 1997
  // Times are hundredths of a second since midnight plus one: 9:30 is 34200 seconds, giving
  // 3420000 + 1. Midnight itself would be 1.
  time = 3420001;   // 9:30
  // Changing the bound variables does not alter the entries by itself; the refresh carries the new
  // values into them.
  runtime.refresh(kAllControls);
  EXPECT_EQ(dateEntry->text(), " 1/01/97");
  EXPECT_EQ(timeEntry->text(), " 9:30");

  // Each text stays as it is typed, four-digit years included, and is read
  // month first when it is stored; what is no such date is not stored.
  struct Case {
    const char* typed;
    std::int32_t stored;
  };
  // The order of the rows matters, because a refused text leaves the date of the row before. The
  // last two rows expect 31 December 1997, which "123197" stored: 31 is no month, and February has
  // no 30th.
  const Case cases[] = {
      {"12/31/2026", clock::standardDate(2026, 12, 31)},
      {"1/15/2027", clock::standardDate(2027, 1, 15)},  // not 2020
      {"1/5/97", clock::standardDate(1997, 1, 5)},
      {"123197", clock::standardDate(1997, 12, 31)},
      {"31/12/2026", clock::standardDate(1997, 12, 31)},  // day first: refused, the last date stays
      {"2/30/2026", clock::standardDate(1997, 12, 31)},
  };
  for (const Case& c : cases) {
    dateEntry->setFocus();
    // Selecting everything makes the typed characters replace the previous row's text instead of
    // being added to it.
    dateEntry->selectAll();
    QTest::keyClicks(dateEntry, c.typed);
    EXPECT_EQ(dateEntry->text().toStdString(), c.typed);
    // The store is asked for directly, without leaving the entry or pressing OK, so the reading of
    // the text is tested apart from the dialog's events.
    runtime.store(export_dialog::DateEntry);
    EXPECT_EQ(date, c.stored) << c.typed;
  }
  // This last text is typed for the screenshot and is not stored.
  dateEntry->selectAll();
  QTest::keyClicks(dateEntry, "12/31/2026");
  saveScreenshot(dialog, "export_dialog");
}

TEST_F(DialogTest, ExportDialogTakesWhatIsTypedAndRefusesWhatCannotBeRead) {
  // Starting from a real date means that the entry is already filled when the dialog opens, so the
  // typing below has something to replace.
  std::int32_t date = 71592, time = 0;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kExportDialog,
                                 {Binding::longNumber(&date), Binding::longNumber(&time)}));
  activate();
  auto* dateEntry = static_cast<QLineEdit*>(widget(export_dialog::DateEntry));
  auto* timeEntry = static_cast<QLineEdit*>(widget(export_dialog::TimeEntry));
  // The first digits typed after the dialog opens are taken.
  ASSERT_EQ(QApplication::focusWidget(), dateEntry);
  // Nothing is selected by hand here. The entry must end up with just these six digits, so its old
  // contents have to give way to the first one.
  QTest::keyClicks(dateEntry, "123197");
  EXPECT_EQ(dateEntry->text(), "123197");
  // Coming back to the window leaves what was typed as it is, caret and all.
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  // The event is sent directly because its reason is what counts: the focus returns with the
  // window's activation, not by Tab. Had the text been selected again, the next key would wipe out
  // what was typed.
  QApplication::sendEvent(dateEntry, &back);
  EXPECT_FALSE(dateEntry->hasSelectedText());
  timeEntry->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(timeEntry, "17:45");
  EXPECT_EQ(timeEntry->text(), "17:45");

  // A date in the day's order is refused with a word on OK, and kept from
  // the variable.
  QTest::keyClick(timeEntry, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), dateEntry);
  // Shift+Tab must have left the old text ready to be replaced, as these characters are typed
  // without a selectAll.
  QTest::keyClicks(dateEntry, "31/12/97");
  // The answer has to be laid ready before Return is pressed, since the message box is asked for
  // while that key is being handled.
  runtime.answerMessageBox(ButtonOk);
  QTest::keyClick(dateEntry, Qt::Key_Return);
  ASSERT_EQ(runtime.shownMessages().size(), 1u);
  EXPECT_THAT(runtime.shownMessages()[0].text, ::testing::HasSubstr("is not a date"));
  for (const LoopEvent& e : drain()) EXPECT_NE(e.control, export_dialog::ExportOkButton);
  // The variable still holds 1 January 1997, so neither the refused text nor the "123197" typed
  // earlier has reached it.
  EXPECT_EQ(date, 71592);
  EXPECT_EQ(QApplication::focusWidget(), dateEntry);
  // The refused text is still in the entry, and the focus came back to it for correction, so it is
  // selected before the new date is typed.
  dateEntry->selectAll();
  QTest::keyClicks(dateEntry, "12/31/1997");
  QTest::mouseClick(widget(export_dialog::ExportOkButton), Qt::LeftButton);
  EXPECT_THAT(drain(), ::testing::Contains(LoopEvent{event::Accepted, export_dialog::ExportOkButton}));
  EXPECT_EQ(date, 71956);  // 31 December 1997
  // 17:45 is 63900 seconds after midnight, which gives 6390000 + 1. It was typed before the
  // refusal and is still stored by the OK that succeeds.
  EXPECT_EQ(time, 6390001);  // 17:45
  EXPECT_EQ(runtime.shownMessages().size(), 1u);
}

TEST_F(DialogTest, FindDialogEnterPressesTheDefaultButton) {
  std::array<char, 20> findText;
  base::assignFixed(findText, "Smith");
  std::uint8_t ignoreCase = 1;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kFindDialog,
                                 {Binding::text(findText), Binding::byte(&ignoreCase)}));
  activate();
  // Events left from opening the dialog are thrown away, because the ElementsAre check below
  // accepts exactly two events in order.
  drain();
  saveScreenshot(runtime.windowWidget(), "find_dialog");
  auto* entry = static_cast<QLineEdit*>(widget(find_dialog::FindWhatEntry));
  EXPECT_EQ(entry->text(), "Smith");
  entry->setFocus();
  // The caret goes to the end without selecting, so "son" is added to "Smith" instead of replacing
  // it.
  entry->end(false);
  QTest::keyClicks(entry, "son");
  QTest::keyClick(entry, Qt::Key_Return);
  // The entry reports its change, then the default button its press.
  EXPECT_THAT(drain(), ::testing::ElementsAre(LoopEvent{event::Accepted, find_dialog::FindWhatEntry},
                                              LoopEvent{event::Accepted, find_dialog::FindOkButton}));
  // The variable is a fixed field of 20 characters, so its padding is clipped off before the
  // comparison.
  EXPECT_EQ(std::string(base::clip(base::textOf(findText))), "Smithson");
  EXPECT_TRUE(static_cast<QPushButton*>(widget(find_dialog::FindOkButton))->isDefault());
  // Enter on the focused Cancel button presses Cancel, not the default.
  widget(find_dialog::FindCancelButton)->setFocus();
  // Moving the focus may itself report something, so the queue is emptied again. What follows must
  // be the press of Cancel and nothing else.
  drain();
  QTest::keyClick(widget(find_dialog::FindCancelButton), Qt::Key_Return);
  EXPECT_THAT(drain(), ::testing::ElementsAre(LoopEvent{event::Accepted, find_dialog::FindCancelButton}));

  // Escape or the frame asks to close; the main window is blocked meanwhile.
  QTest::keyClick(entry, Qt::Key_Escape);
  EXPECT_EQ(nextOf(event::CloseWindow).control, 0);
  // Escape merely puts a request in the queue. The dialog stays on the screen until the program
  // calls closeWindow, which brings the main window back to the top.
  EXPECT_TRUE(runtime.windowWidget()->isVisible());
  runtime.closeWindow();
  EXPECT_EQ(runtime.windowWidget()->objectName(), kMainWindow);
}

// The duplicates dialog: a list of groups, Merge the default, its prompt's
// key moving to the list, Close and Escape asking to close.
TEST_F(DialogTest, DuplicatesDialogListsGroupsAndMergesByEnter) {
  // The rows live in a local source that the dialog reads through its binding, so the source must
  // remain until closeWindow. The names with accents also check that text comes through the list
  // model unchanged.
  struct Rows final : ListSource {
    std::vector<std::string> rows{"Baker, Bo + Adams, Ann  (same e-mail: ann@example.org)",
                                  "MULLER, ZOE + Müller, Zoë  (same name: Zoë Müller; same phone: 555 010 0199)"};
    std::int32_t rowCount() const override { return static_cast<std::int32_t>(rows.size()); }
    // The runtime counts rows from 1 and the vector from 0: row 2 is rows[1].
    std::string rowText(std::int32_t row) const override { return rows[static_cast<std::size_t>(row - 1)]; }
  } groups;
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kDuplicatesDialog, {Binding::list(&groups)}));
  auto* dialog = qobject_cast<QDialog*>(runtime.windowWidget());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Find Duplicate Cards");
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  runtime.select(duplicates_dialog::GroupList, 2);
  activate();
  drain();
  saveScreenshot(dialog, "duplicates_dialog");
  auto* list = qobject_cast<QListView*>(widget(duplicates_dialog::GroupList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->model()->rowCount(), 2);
  // Qt's model counts from 0, so index 1 here is the same row that select and choice call 2.
  EXPECT_EQ(list->model()->index(1, 0).data().toString().toStdString(), groups.rows[1]);
  EXPECT_EQ(runtime.choice(duplicates_dialog::GroupList), 2);
  auto* merge = static_cast<QPushButton*>(widget(duplicates_dialog::MergeButton));
  EXPECT_TRUE(merge->isDefault());
  // Alt+P, the prompt's key, moves to the list; Enter there merges.
  widget(duplicates_dialog::CloseButton)->setFocus();
  QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), list);
  drain();
  // The list has the focus, yet Enter must reach the default button and be reported as a press of
  // Merge.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_THAT(drain(), ::testing::Contains(LoopEvent{event::Accepted, duplicates_dialog::MergeButton}));
  QTest::mouseClick(widget(duplicates_dialog::CloseButton), Qt::LeftButton);
  EXPECT_THAT(drain(), ::testing::Contains(LoopEvent{event::Accepted, duplicates_dialog::CloseButton}));
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(nextOf(event::CloseWindow).control, 0);
  runtime.closeWindow();
  EXPECT_EQ(runtime.windowWidget()->objectName(), kMainWindow);
}

TEST_F(DialogTest, AboutBoxShowsItsTextsAndPicture) {
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kAboutDialog, {}));
  QWidget* about = runtime.windowWidget();
  activate();
  bool picture = false;
  QStringList texts;
  for (QLabel* label : about->findChildren<QLabel*>()) {
    // A label without a picture returns a null pixmap and is passed over. The exact size shows
    // that the picture is neither scaled nor cut.
    if (!label->pixmap().isNull()) picture = label->pixmap().size() == QSize(168, 45);
    texts << label->text();
  }
  EXPECT_TRUE(picture);
  EXPECT_TRUE(texts.contains("Mantrel for Windows, Version 2.0"));
  auto* ok = static_cast<QPushButton*>(widget(about_dialog::AboutOkButton));
  EXPECT_FALSE(ok->isDefault());
  saveScreenshot(about, "about_box");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(nextOf(event::Accepted).control, about_dialog::AboutOkButton);
  // Not the default, but Enter presses it while it has the focus.
  ok->setFocus();
  QTest::keyClick(ok, Qt::Key_Return);
  EXPECT_EQ(nextOf(event::Accepted).control, about_dialog::AboutOkButton);
  // Qt makes an auto-default button the default once it gets the focus. This check shows that the
  // OK button is pressed by Enter without becoming that.
  EXPECT_FALSE(ok->isDefault());
}

TEST_F(DialogTest, MessageBoxesAndFileDialogsCanBeAnswered) {
  // Answers are given before the call that uses them, so no box has to be operated by hand. What
  // would have been shown is kept in shownMessages for the checks.
  runtime.answerMessageBox(ButtonNo);
  EXPECT_EQ(runtime.messageBox("Save?|Really", "Quillet", MessageIcon::Question, ButtonYes | ButtonNo), ButtonNo);
  ASSERT_EQ(runtime.shownMessages().size(), 1u);
  EXPECT_EQ(runtime.shownMessages()[0].caption, "Quillet");

  std::array<char, 30> name;
  base::assignFixed(name, "old.qlt");
  // An empty answer stands for a cancelled dialog: the call returns false and the variable keeps
  // its old name.
  runtime.answerFileDialog(std::nullopt);
  EXPECT_FALSE(runtime.fileDialog("Open", "Quillet|*.qlt|ALL|*.*", Binding::text(name), FileDialogStyle::Open));
  EXPECT_EQ(std::string(base::clip(base::textOf(name))), "old.qlt");
  runtime.answerFileDialog("/tmp/new.qlt");
  EXPECT_TRUE(runtime.fileDialog("Save", "Quillet|*.qlt|ALL|*.*", Binding::text(name), FileDialogStyle::Save));
  EXPECT_EQ(std::string(base::clip(base::textOf(name))), "/tmp/new.qlt");
  // Index 1 is the second dialog. It was offered the name that the variable held when it opened,
  // before the answer replaced it.
  EXPECT_EQ(runtime.shownFileDialogs()[1].initialName, "old.qlt");

  // A name the variable cannot hold is refused, never cut to another file's.
  runtime.answerFileDialog("/tmp/a/very/long/folder/name/cards.qlt");
  // The path given above has 38 characters and the variable holds 30. The refusal brings up a
  // message box, which needs an answer of its own.
  runtime.answerMessageBox(ButtonOk);
  EXPECT_FALSE(runtime.fileDialog("Open", "Quillet|*.qlt", Binding::text(name), FileDialogStyle::Open));
  EXPECT_EQ(std::string(base::clip(base::textOf(name))), "/tmp/new.qlt");

  // The filter text alternates label and pattern, so its four pieces make two filters, each with
  // the pattern in brackets after the label.
  EXPECT_EQ(fileFilters("Quillet|*.qlt|ALL|*.*"), (QStringList{"Quillet (*.qlt)", "ALL (*.*)"}));
}

// On a desktop the platform theme's dialog is used; only the screenless
// platforms keep Qt's own.
TEST(FileDialogChoiceTest, DesktopsGetTheirOwnDialog) {
  struct Case { const char* platform; bool builtIn; };
  for (const Case& c : {Case{"offscreen", true}, Case{"minimal", true}, Case{"xcb", false}, Case{"wayland", false}})
    EXPECT_EQ(builtInFileDialogOn(QString::fromLatin1(c.platform)), c.builtIn) << c.platform;
}

TEST_F(DialogTest, RealMessageBoxShowsTextLinesAndReturnsThePressedButton) {
  // showMessageBox does not return until the box is closed. The timer is therefore set first, and
  // it fires inside the box's own event loop, where the box can be looked at and pressed.
  QTimer::singleShot(0, [] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) != nullptr);
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().startsWith("          ")) {
        // The bar in the text becomes a line break, and the ten leading blanks are kept.
        EXPECT_EQ(label->text(), "          File Not Found\nsecond line");
      }
    }
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QUILLET_SCREENSHOT_DIR);
    box->grab().save(QUILLET_SCREENSHOT_DIR "/message_box.png");
    // The button is found by part of its text, which still matches if a mnemonic mark stands
    // before the word. The click ends the box and lets the waiting call return.
    for (QPushButton* b : box->findChildren<QPushButton*>())
      if (b->text().contains("Retry")) b->click();
  });
  EXPECT_EQ(showMessageBox(runtime.windowWidget(), "          File Not Found|second line", "Can't Open File",
                           MessageIcon::Information, ButtonRetry | ButtonCancel),
            ButtonRetry);
}

// A question whose first answer destroys something names a safer default:
// Enter presses it, and so does a headless run.
TEST_F(DialogTest, EnterPressesTheDefaultButtonTheCallerNames) {
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Yes comes first among the buttons, so finding No here shows that the last argument of the
    // call decides the default.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    QDir().mkpath(QUILLET_SCREENSHOT_DIR);
    box->grab().save(QUILLET_SCREENSHOT_DIR "/replace_question.png");
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(showMessageBox(runtime.windowWidget(), "laptop.KSF already exists.|Do you want to replace it?",
                           "Save Quillet File As ...", MessageIcon::Exclamation, ButtonYes | ButtonNo, ButtonNo),
            ButtonNo);
  // In headless mode no one presses a button and the call answers by itself: with the named
  // default if there is one, otherwise, as in the second call, with Yes.
  runtime.setHeadlessDialogs(true);
  EXPECT_EQ(runtime.messageBox("Replace?", "Quillet", MessageIcon::Exclamation, ButtonYes | ButtonNo, ButtonNo),
            ButtonNo);
  EXPECT_EQ(runtime.messageBox("Save?", "Quillet", MessageIcon::Question, ButtonYes | ButtonNo | ButtonCancel),
            ButtonYes);
}

TEST_F(DialogTest, RealFileDialogIsQtsOwnAndAsksBeforeReplacing) {
  QTemporaryDir dir;
  QString existing = dir.filePath("cards.qlt");
  // Opening the file for writing creates it empty, which is enough for the save dialog to find the
  // name taken.
  QFile(existing).open(QIODevice::WriteOnly);
  bool asked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Quillet (*.qlt)", "ALL (*.*)"}));
    QDir().mkpath(QUILLET_SCREENSHOT_DIR);
    dialog->grab().save(QUILLET_SCREENSHOT_DIR "/file_dialog.png");
    // Accepting an existing name opens the question in an event loop of its own, and accept does
    // not return before it is answered. The second timer must therefore be set before accept is
    // invoked, so that it fires while the question is up.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      asked = box != nullptr;
      if (box) box->button(QMessageBox::Yes)->click();
    });
    // accept is a protected slot of QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  auto chosen = showFileDialog(runtime.windowWidget(), "Save Quillet File As", "Quillet|*.qlt|ALL|*.*",
                               existing.toStdString(), FileDialogStyle::Save);
  EXPECT_TRUE(asked);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, existing.toStdString());

  // A name typed without extension comes back as typed: the dialog adds none.
  QTimer::singleShot(0, [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "accept"); });
  // No file has this name yet, so no question comes up and a single timer that accepts the dialog
  // is enough.
  chosen = showFileDialog(runtime.windowWidget(), "New Quillet File", "Quillet|*.qlt|ALL|*.*",
                          dir.filePath("newcards").toStdString(), FileDialogStyle::Save);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir.filePath("newcards").toStdString());
}

// The open dialog a new user meets first tells how to start a card file.
TEST_F(DialogTest, FileDialogShowsItsHint) {
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* hint = dialog->findChild<QLabel*>("fileDialogHint");
    ASSERT_NE(hint, nullptr);
    // Visibility is read while the dialog is still open and kept in a local, since the dialog is
    // gone by the time the call returns.
    shown = hint->isVisible() && hint->text() == "Cancel, then choose New.";
    QMetaObject::invokeMethod(dialog, "reject");
  });
  // Rejecting the dialog must give an empty result. The check of the flag afterwards makes sure
  // that the timer really ran and found the hint.
  EXPECT_FALSE(showFileDialog(runtime.windowWidget(), "Open", "Quillet|*.qlt", "", FileDialogStyle::Open,
                              "Cancel, then choose New.")
                   .has_value());
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
