/*
 * Plays a script of user actions through the program's main loop and checks what happens, from
 * start-up to exit. Tests of the loop first queue dialog answers and actions on the fixture's
 * runtime, then call app::MainProcedure(), which works through them and returns once the window is
 * gone. State that exists only while a window is open is checked in `then` steps inside the
 * script; delivered events, opened windows and leftover steps are checked after the return. The
 * dispatch table and the failure box are tested by direct calls, without the loop.
 */
#include "app/main_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/handlers.h"
#include "app/logo_animation.h"
#include "base/fixed_text.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "support/scripted_app.h"

namespace control = quillet::runtime::control;
namespace event = quillet::runtime::event;
namespace app = quillet::app;
namespace cards = quillet::cards;
using quillet::runtime::LoopEvent;
using quillet::runtime::ScriptedRuntime;

namespace {

class MainProcedureTest : public quillet::testing::ScriptedApp {};

}  // namespace

TEST_F(MainProcedureTest, StartUpOpensTheMainWindowAndReadsTheProfile) {
  rt.setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, "/home/me/cards.qlt");
  // The named file does not exist: a box says so, and the open dialog follows.
  rt.answerMessageBox().cancelFileDialog();
  // Set inside the step and tested after the loop returns: if the step were never reached, its
  // expectations would be skipped and the test could pass without checking them.
  bool checked = false;
  rt.then([&](ScriptedRuntime& r) {
    checked = true;
    EXPECT_EQ(r.currentWindowName(), quillet::runtime::kMainWindow);
    EXPECT_EQ(r.helpFile(), "Quillet.hlp");
    EXPECT_TRUE(r.helpShown().empty());
    EXPECT_EQ(r.windowIcon(), "~Quillet.ico");
    EXPECT_FALSE(r.enabled(control::UndoButton));
    EXPECT_FALSE(r.enabled(control::UndoItem));
    // No card file is open: only the commands that open or make one act.
    for (int c : {control::SaveButton, control::SaveCardItem, control::NewButton, control::NewCardItem,
                  control::DeleteCardItem, control::FindButton, control::SaveFileAsItem, control::PrintItem,
                  control::ExportChangesItem, control::ImportButton})
      EXPECT_FALSE(r.enabled(c)) << c;
    for (int c : {control::NewFileItem, control::OpenFileItem, control::ExitItem, control::AboutItem})
      EXPECT_TRUE(r.enabled(c)) << c;
    EXPECT_EQ(r.choice(control::TabSheet), 1);
    EXPECT_EQ(r.timer(), app::kAnimationTimer);
    // The profile's path stays the current file name although the file was not found and the
    // dialog was cancelled.
    EXPECT_EQ(quillet::base::clip(quillet::base::textOf(app::App().CardFileName)), "/home/me/cards.qlt");
  });
  app::MainProcedure();
  EXPECT_TRUE(checked);
  // The script ran out, the user closed the window: the program is over.
  EXPECT_FALSE(rt.hasWindow());
  // The whole list is compared, so a second window would fail the test; the message box and the
  // file dialog do not count as windows here.
  EXPECT_EQ(rt.openedWindows(), std::vector<std::string>{quillet::runtime::kMainWindow});
}

TEST_F(MainProcedureTest, DispatchRowsPickTheirHandlers) {
  // The expected handler is a function pointer, compared by address with the action of the matched
  // row. No handler is called, so the table can be tested without a window or a card file.
  struct Case {
    LoopEvent event;
    void (*handler)();
  };
  // Events of the window itself carry control 0. Several commands can be given by a menu item or
  // by a button, and both must reach the same handler; Exit has to match for Accepted and for
  // Selected.
  const Case cases[] = {
      {{event::LoseFocus, 0}, app::PauseAnimation},
      {{event::GainFocus, 0}, app::ResumeAnimation},
      {{event::Timer, 0}, app::AdvanceAnimation},
      {{event::CloseWindow, 0}, app::CloseMainWindow},
      {{event::Accepted, control::LogoArea}, app::ToggleAnimation},
      {{event::NewSelection, control::TabSheet}, app::TabChanged},
      {{event::Accepted, control::ShowAllButton}, app::ShowAll},
      {{event::Accepted, control::LetterBar}, app::LetterChosen},
      {{event::NewSelection, control::CardListBox}, app::ListNewSelection},
      {{event::AlertKey, control::CardListBox}, app::ListAlertKey},
      {{event::Accepted, control::NewFileItem}, app::NewCardFile},
      {{event::Accepted, control::OpenFileItem}, app::OpenCardFile},
      {{event::Accepted, control::SaveFileAsItem}, app::SaveCardFileAs},
      {{event::Accepted, control::ImportChangesItem}, app::ImportChangesCommand},
      {{event::Accepted, control::ImportButton}, app::ImportChangesCommand},
      {{event::Accepted, control::ExportChangesItem}, app::ExportChangesCommand},
      {{event::Accepted, control::ExportButton}, app::ExportChangesCommand},
      {{event::Accepted, control::SetLastExportItem}, app::LastExportDialog},
      {{event::Accepted, control::ImportAddressBookItem}, app::ImportAddressBook},
      {{event::Accepted, control::ExportAddressBookItem}, app::ExportAddressBook},
      {{event::Accepted, control::ExitItem}, app::ExitProgram},
      {{event::Selected, control::ExitItem}, app::ExitProgram},
      {{event::Accepted, control::NewCardItem}, app::NewCard},
      {{event::Accepted, control::NewButton}, app::NewCard},
      {{event::Accepted, control::DuplicateCardItem}, app::DuplicateCard},
      {{event::Accepted, control::DuplicateButton}, app::DuplicateCard},
      {{event::Accepted, control::DeleteCardItem}, app::DeleteCard},
      {{event::Accepted, control::DeleteButton}, app::DeleteCard},
      {{event::Accepted, control::SaveCardItem}, app::SaveCardCommand},
      {{event::Accepted, control::SaveButton}, app::SaveCardCommand},
      {{event::Accepted, control::UndoItem}, app::UndoCommand},
      {{event::Accepted, control::UndoButton}, app::UndoCommand},
      {{event::Accepted, control::FindItem}, app::FindCommand},
      {{event::Accepted, control::FindButton}, app::FindCommand},
      {{event::Accepted, control::CoolStuffItem}, app::ShowCoolStuff},
      {{event::Accepted, control::AboutItem}, app::AboutDialog},
      {{event::Selected, control::LastNameEntry}, app::CardEditingStarts},
      {{event::Selected, control::ListByCompanyCheck}, app::CardEditingStarts},
      {{event::Selected, control::CategoryCombo}, app::CardEditingStarts},
      {{event::Selected, control::PhoneBox}, app::PhoneBoxGotFocus},
      {{event::Accepted, control::PhoneBox}, app::PhoneBoxAccepted},
      {{event::PreAlertKey, control::PhoneBox}, app::PhoneBoxPreAlert},
  };
  for (const Case& c : cases) {
    const app::DispatchRow* row = app::MatchDispatch(c.event);
    // ASSERT stops the test at an unmatched event, because the next line reads through `row`. A
    // wrong handler only records a failure, so the remaining cases still run.
    ASSERT_NE(row, nullptr) << c.event.event << "/" << c.event.control;
    EXPECT_EQ(row->action, c.handler) << c.event.event << "/" << c.event.control << " went to " << row->name;
  }
  // The contents box runs the editing start and then the proposal.
  EXPECT_STREQ(app::MatchDispatch({event::Selected, control::ContentsBox})->name, "CardEditingStarts+ContentsProposal");
  // Events no row names are left to the runtime.
  for (LoopEvent unhandled : {LoopEvent{event::Selected, control::CardListBox}, LoopEvent{event::Accepted, control::LastNameEntry},
                              LoopEvent{event::NewSelection, control::LogoArea}, LoopEvent{event::Accepted, control::FileMenu},
                              LoopEvent{event::AlertKey, control::PhoneBox},
                              LoopEvent{event::Accepted, 0}})
    EXPECT_EQ(app::MatchDispatch(unhandled), nullptr) << unhandled.event << "/" << unhandled.control;
}

TEST_F(MainProcedureTest, ListKeysAndShowAllPostTheirFollowingEvents) {
  namespace key = quillet::runtime::key;
  rt.cancelFileDialog();  // no card file at start: Insert and Delete do nothing
  rt.pressKey(control::CardListBox, key::Insert)
      .pressKey(control::CardListBox, key::Delete)
      .pressKey(control::CardListBox, key::Enter)
      .then([](ScriptedRuntime& r) { EXPECT_EQ(r.focusedControl(), control::ContentsBox); })
      .pressKey(control::CardListBox, key::MouseLeft2)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.focusedControl(), control::ContentsBox);
        // Another tab is made and chosen first: if tab 1 were still the choice, the check after
        // Show All would hold even when the button did nothing.
        r.createTab(23, control::TabSheet);
        r.select(23);
        r.enable(control::ShowAllButton);  // as a category tab's choice leaves it
      })
      .click(control::ShowAllButton)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.choice(control::TabSheet), 1);
        // Without a card file its keys cannot be pressed.
        EXPECT_FALSE(r.enabled(control::DeleteCardItem));
      });
  app::MainProcedure();
  // The first event is not in the script: with no card file, start-up brings about the Open
  // command itself. A key pressed in the list first gives the list the focus, hence one Selected,
  // and then Insert, Delete and Enter follow as three AlertKeys. Enter moves the focus to the
  // contents box, so the MouseLeft2 key needs a second Selected for the list. Selecting the tab
  // inside the step adds no event; the single NewSelection follows the Show All click.
  std::vector<LoopEvent> expected = {
      {event::Accepted, control::OpenFileItem}, {event::Selected, control::CardListBox}, {event::AlertKey, control::CardListBox},
      {event::AlertKey, control::CardListBox}, {event::AlertKey, control::CardListBox},
      {event::Selected, control::ContentsBox}, {event::Selected, control::CardListBox},
      {event::AlertKey, control::CardListBox}, {event::Selected, control::ContentsBox},
      {event::Selected, control::ShowAllButton}, {event::Accepted, control::ShowAllButton},
      {event::NewSelection, control::TabSheet}, {event::CloseWindow, 0}};
  EXPECT_EQ(rt.delivered(), expected);
}

TEST_F(MainProcedureTest, ExitEndsTheLoopByMenuAndByClosingTheWindow) {
  rt.cancelFileDialog();  // no card file at start
  // The ticks are queued behind Exit so that a loop which kept running would use them up; three
  // steps left over show that it stopped at once.
  rt.click(control::ExitItem).tick(3);
  app::MainProcedure();
  EXPECT_FALSE(rt.hasWindow());
  EXPECT_EQ(rt.scriptLeft(), 3u);  // nothing after Exit was taken
  // Exit is the last event delivered: no CloseWindow follows it, unlike a run that ends because
  // the user closes the window.
  EXPECT_EQ(rt.delivered().back(), (LoopEvent{event::Accepted, control::ExitItem}));

  // The second way out gets a runtime of its own, since the first still holds its three unused
  // ticks.
  quillet::runtime::ScriptedRuntime second;
  second.setProblemHandler([](const std::string& p) { ADD_FAILURE() << p; });
  // Has to come before MainProcedure(), so that the loop takes its steps from `second` and not
  // from the fixture's runtime.
  app::UseRuntime(second);
  second.cancelFileDialog();
  second.closeWindowByUser().tick(2);
  app::MainProcedure();
  EXPECT_FALSE(second.hasWindow());
  EXPECT_EQ(second.scriptLeft(), 2u);
}

TEST_F(MainProcedureTest, CoolStuffOpensItsHelpTopicAndAboutRunsItsOwnLoop) {
  rt.cancelFileDialog();  // no card file at start
  // One script serves both loops. The steps after the About click are taken while the dialog is
  // open, and the click on its OK button gives the rest back to the main window, so the first step
  // sees the dialog as the current window and the later one sees the main window.
  rt.click(control::CoolStuffItem)
      .click(control::AboutItem)
      .then([](ScriptedRuntime& r) {
        EXPECT_EQ(r.currentWindowName(), quillet::runtime::kAboutDialog);
        EXPECT_EQ(r.caption(0), "About Quillet");
      })
      .tick()  // the about box has no timer
      .click(quillet::runtime::about_dialog::AboutOkButton)
      .then([](ScriptedRuntime& r) { EXPECT_EQ(r.currentWindowName(), quillet::runtime::kMainWindow); })
      .standardAction("HelpContentsItem");
  app::MainProcedure();
  EXPECT_EQ(rt.helpShown(), (std::vector<std::string>{"~CoolStuff", "contents"}));
  EXPECT_EQ(rt.openedWindows(),
            (std::vector<std::string>{quillet::runtime::kMainWindow, quillet::runtime::kAboutDialog}));
}

TEST_F(MainProcedureTest, ReportFailureShowsOnlyFailures) {
  // Code 0 stands for success, so no box may appear and no answer is queued for one.
  app::PostListResult(0);
  app::ReportFailure("Can't Add Category");
  EXPECT_TRUE(rt.messageBoxes().empty());

  // The answer must be waiting before the call, because the box is shown and answered inside
  // ReportFailure().
  rt.answerMessageBox();
  app::PostListResult(30);
  app::ReportFailure("Can't Get Queue Choice");
  // Guards the index below, and confirms that the earlier call with code 0 added no box.
  ASSERT_EQ(rt.messageBoxes().size(), 1u);
  const auto& box = rt.messageBoxes()[0];
  EXPECT_EQ(box.caption, "Can't Get Queue Choice");
  EXPECT_EQ(box.text, "          Entry Not Found");
  EXPECT_EQ(box.icon, quillet::runtime::MessageIcon::Information);
  EXPECT_EQ(box.buttons, unsigned(quillet::runtime::ButtonOk));

  // A table layer's own text is shown as posted.
  rt.answerMessageBox();
  app::PostError(2, "File Not Found");
  app::ReportFailure("Can't Open Quillet File");
  EXPECT_EQ(rt.messageBoxes().back().text, "          File Not Found");
}
