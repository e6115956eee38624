/*
 * Drives a runtime that plays a script of user actions instead of showing windows. Calls such as
 * type, click and tick queue actions, and nothing happens until eventLoopPass is called; it then
 * turns them into events, one a pass. Program variables are bound when a window opens: refresh
 * copies them to the controls, store copies back. Dialog answers are queued beforehand as well,
 * and whatever the script fails to provide for is reported to the problem handler.
 */
#include "runtime/scripted_runtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/fixed_text.h"
#include "clock/manual_clock.h"
#include "clock/standard_date.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/ordered_list.h"

namespace quillet::runtime {
// GoogleTest finds this by argument-dependent lookup, so it has to be in LoopEvent's own
// namespace; failures then show the two numbers instead of raw bytes.
void PrintTo(const LoopEvent& e, std::ostream* os) { *os << "{" << e.event << ", " << e.control << "}"; }
}  // namespace quillet::runtime

namespace rt = quillet::runtime;
namespace control = quillet::runtime::control;
namespace event = quillet::runtime::event;
namespace qc = quillet::clock;
using rt::Binding;
using rt::LoopEvent;
using rt::ScriptedRuntime;

namespace {

struct Line {
  char Text[10];
};
// The 10 bytes carry no terminator when full, so the length comes from the field.
std::string shownLine(const Line& l) { return std::string(quillet::base::clip(std::string_view(l.Text, sizeof l.Text))); }

// The main window's variables, shaped as the application binds them.
struct MainVariables {
  std::int16_t sheet = 0;
  std::int32_t letter = 0;
  rt::OrderedList<Line> cards{shownLine};
  // Fixed fields padded with blanks. Their sizes matter: the window description is checked against
  // them when the window opens.
  char last[30], first[20], company[30];
  std::uint8_t byCompany = 0;
  char category[15];
  rt::OrderedList<Line> categories{shownLine};
  char contents[400], phones[200];

  // The character arrays have no initial value of their own, so they are blanked before anything
  // reads them.
  MainVariables() {
    for (auto field : {std::span<char>(last), std::span<char>(first), std::span<char>(company),
                       std::span<char>(category), std::span<char>(contents), std::span<char>(phones)})
      quillet::base::blankFixed(field);
  }
  // The order is part of the contract with the window description, as bindings are matched by
  // place. They point into this object, so it must stay where it is while a window uses them.
  std::vector<Binding> bindings() {
    return {Binding::shortNumber(&sheet), Binding::longNumber(&letter), Binding::list(&cards),
            Binding::text(last),          Binding::text(first),         Binding::text(company),
            Binding::byte(&byCompany),     Binding::text(category),      Binding::list(&categories),
            Binding::text(contents),      Binding::text(phones)};
  }
  // Changes the list alone; the list box shows the card after a refresh.
  void addCard(const char* text) {
    quillet::base::assignFixed(cards.buffer().Text, text);
    cards.add();
  }
};

class ScriptedRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window opens, so that problems found while opening are recorded too.
    rt.setProblemHandler([this](const std::string& p) { problems.push_back(p); });
    ASSERT_TRUE(rt.openWindow(rt::kWindowDescription, rt::kMainWindow, vars.bindings()));
  }
  // Runs the loop to its end, recording every event.
  std::vector<LoopEvent> runLoop(std::function<void(const LoopEvent&)> handler = {}) {
    std::vector<LoopEvent> seen;
    LoopEvent e;
    while (rt.eventLoopPass(e)) {
      seen.push_back(e);
      // Runs between two passes: the handler sees the variables as they stand at this event, and
      // what it posts is delivered by later passes.
      if (handler) handler(e);
    }
    return seen;
  }

  // Shares its name with the namespace alias. Lookup before :: skips objects, so rt::kMainWindow
  // still means the namespace.
  ScriptedRuntime rt;
  MainVariables vars;
  std::vector<std::string> problems;
};

}  // namespace

// What every runtime does on opening a window is in
// tests/runtime_qt/window_runtime_contract_test.cpp; the scripted runtime
// also reports each refusal as a problem of the script.
TEST_F(ScriptedRuntimeTest, OpensFromTheDescriptionAndReportsBindingsThatDoNotMatch) {
  EXPECT_EQ(rt.currentWindowName(), rt::kMainWindow);
  EXPECT_EQ(rt.text(control::LastNamePrompt), "&Last Name:");

  auto wrong = vars.bindings();
  // One binding fewer than the window declares.
  wrong.pop_back();
  EXPECT_FALSE(rt.openWindow(rt::kWindowDescription, rt::kMainWindow, wrong));
  wrong = vars.bindings();
  // Place 3 belongs to the last name with 30 bytes; the first name's 20 do not fit it.
  wrong[3] = Binding::text(std::span<char>(vars.first));
  EXPECT_FALSE(rt.openWindow(rt::kWindowDescription, rt::kMainWindow, wrong));
  EXPECT_FALSE(rt.openWindow(rt::kWindowDescription, "NOSUCH$WINDOW", {}));
  EXPECT_EQ(problems.size(), 3u);
  // A refused window leaves the one already open as the current window.
  EXPECT_EQ(rt.currentWindowName(), rt::kMainWindow);
}

TEST_F(ScriptedRuntimeTest, RefreshShowsAndStoreWritesTheVariables) {
  quillet::base::assignFixed(vars.last, "Smith");
  vars.byCompany = 1;
  vars.letter = 3;
  vars.addCard("Adams");
  vars.addCard("Baker");
  // Up to here the assignments changed variables alone; this brings them into the controls.
  rt.refresh(rt::kAllControls);
  EXPECT_EQ(rt.text(control::LastNameEntry), "Smith");
  EXPECT_TRUE(rt.checked(control::ListByCompanyCheck));
  EXPECT_EQ(rt.choice(control::LetterBar), 3);
  EXPECT_EQ(rt.rows(control::CardListBox), (std::vector<std::string>{"Adams", "Baker"}));

  // Typed text is cut to the field on a character boundary and reaches the
  // variable only when stored.
  std::string longName = std::string(29, 'x') + "\xC3\xA9";
  rt.type(control::LastNameEntry, longName).then([&](ScriptedRuntime& r) {
    // The typed text is 31 bytes, 29 letters and a two-byte é, for a field of 30. A cut at 30
    // would split the é, so it is dropped whole.
    EXPECT_EQ(r.text(control::LastNameEntry), std::string(29, 'x'));
    EXPECT_EQ(quillet::base::clip(quillet::base::textOf(vars.last)), "Smith");
    r.store(control::LastNameEntry);
    // Storing pads the 29 bytes with a blank to the field's 30.
    EXPECT_EQ(quillet::base::textOf(vars.last), std::string(29, 'x') + " ");
  });
  // The checks inside then() run here, when the loop reaches them, so without this call they would
  // silently be left out.
  runLoop();
  EXPECT_TRUE(problems.empty());
}

TEST_F(ScriptedRuntimeTest, PostedEventsComeBeforeTheNextUserActionAndTheScriptEndsWithAClose) {
  vars.addCard("Adams");
  rt.refresh(control::CardListBox);
  rt.click(control::NewButton).chooseRow(control::CardListBox, 1).closeWindowByUser();
  std::vector<LoopEvent> seen = runLoop([&](const LoopEvent& e) {
    // Posted while the button's event is being handled, with the row choice already waiting in the
    // script. The posted event must still come first.
    if (e == LoopEvent{event::Accepted, control::NewButton}) rt.postEvent(event::NewSelection, control::TabSheet);
  });
  std::vector<LoopEvent> expected = {{event::Selected, control::NewButton},
                                     {event::Accepted, control::NewButton},
                                     {event::NewSelection, control::TabSheet},
                                     {event::Selected, control::CardListBox},
                                     {event::NewSelection, control::CardListBox},
                                     {event::CloseWindow, 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(rt.choice(control::CardListBox), 1);
}

TEST_F(ScriptedRuntimeTest, EditedFieldIsStoredAndAcceptedBeforeAButton) {
  rt.type(control::CompanyEntry, "Acme").click(control::SaveButton);
  std::vector<LoopEvent> seen = runLoop([&](const LoopEvent& e) {
    // Holds for both of the button's events, Selected and Accepted: the typed text was stored
    // before the button got the focus.
    if (e.control == control::SaveButton) {
      EXPECT_EQ(quillet::base::clip(quillet::base::textOf(vars.company)), "Acme");
    }
  });
  std::vector<LoopEvent> expected = {{event::Selected, control::CompanyEntry},
                                     {event::Accepted, control::CompanyEntry},
                                     {event::Selected, control::SaveButton},
                                     {event::Accepted, control::SaveButton},
                                     {event::CloseWindow, 0}};
  EXPECT_EQ(seen, expected);

  // A menu command or its key leaves the focus in the box: the typed text is
  // stored, but the box reports no change of its own.
  {
    ScriptedRuntime m;
    MainVariables mv;
    ASSERT_TRUE(m.openWindow(rt::kWindowDescription, rt::kMainWindow, mv.bindings()));
    // The box gets the focus once. Neither the menu command nor the key takes it away, so the
    // second typing gives no new Selected event.
    m.type(control::PhoneBox, "5551234").click(control::SaveCardItem).type(control::PhoneBox, "5559876").shortcut("Ctrl+N");
    std::vector<std::string> stored;
    LoopEvent e;
    while (m.eventLoopPass(e))
      if (e.event == event::Accepted) stored.push_back(std::string(quillet::base::clip(quillet::base::textOf(mv.phones))));
    expected = {{event::Selected, control::PhoneBox},
                {event::Accepted, control::SaveCardItem},
                {event::Accepted, control::NewCardItem},
                {event::CloseWindow, 0}};
    // delivered() is the runtime's own record of events, so this loop need not collect them.
    EXPECT_EQ(m.delivered(), expected);
    EXPECT_EQ(stored, (std::vector<std::string>{"5551234", "5559876"}));
  }

  // A disabled button cannot be pressed; select() gives focus events.
  ScriptedRuntime r;
  MainVariables v;
  ASSERT_TRUE(r.openWindow(rt::kWindowDescription, rt::kMainWindow, v.bindings()));
  r.disable(control::SaveButton);
  r.select(control::LastNameEntry);
  // Gives no event on the disabled button, so the pass after the entry's Selected already brings
  // the close at the end of the script.
  r.click(control::SaveButton);
  LoopEvent e;
  ASSERT_TRUE(r.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Selected, control::LastNameEntry}));
  ASSERT_TRUE(r.eventLoopPass(e));
  EXPECT_EQ(e.event, event::CloseWindow);
}

// Typing acts as a user: the control gets the focus and its got-focus
// handler runs first (one that proposes a text), then the typing replaces
// the text. Closing the window shows the program what was typed.
TEST_F(ScriptedRuntimeTest, TypingFollowsTheGotFocusHandlerAndClosingStoresIt) {
  rt.type(control::ContentsBox, "Lunch").closeWindowByUser();
  std::vector<LoopEvent> seen = runLoop([&](const LoopEvent& e) {
    if (e == LoopEvent{event::Selected, control::ContentsBox}) {
      // Plays a handler that proposes a text on focus. Had the typing come first, the refresh
      // would have overwritten it.
      quillet::base::assignFixed(vars.contents, "Mr. John Smith");
      rt.refresh(control::ContentsBox);
    }
    // The text must be in the variable by the time the close is delivered, as a program would save
    // it here.
    if (e.event == event::CloseWindow) EXPECT_EQ(quillet::base::clip(quillet::base::textOf(vars.contents)), "Lunch");
  });
  EXPECT_EQ(seen, (std::vector<LoopEvent>{{event::Selected, control::ContentsBox}, {event::CloseWindow, 0}}));
  EXPECT_EQ(rt.text(control::ContentsBox), "Lunch");

  // The close that ends a used-up script stores the typing too.
  ScriptedRuntime other;
  MainVariables v;
  ASSERT_TRUE(other.openWindow(rt::kWindowDescription, rt::kMainWindow, v.bindings()));
  other.type(control::LastNameEntry, "Smith");
  LoopEvent e;
  while (other.eventLoopPass(e))
    if (e.event == event::CloseWindow) EXPECT_EQ(quillet::base::clip(quillet::base::textOf(v.last)), "Smith");
  // The check inside the loop runs only if a close arrives; this makes sure that one did.
  EXPECT_EQ(other.delivered().back().event, event::CloseWindow);
}

TEST_F(ScriptedRuntimeTest, TabsAreCreatedShownCaptionedAndDestroyed) {
  quillet::base::assignFixed(vars.categories.buffer().Text, "Family");
  vars.categories.add();
  rt.refresh(control::CategoryCombo);
  // Queued before the tabs below exist, but played in runLoop() at the end, after they were
  // created and shown.
  rt.chooseFromDropDown(control::CategoryCombo, 1).then([&](ScriptedRuntime& r) {
    EXPECT_EQ(r.text(control::CategoryCombo), "Family");
    r.store(control::CategoryCombo);
    EXPECT_EQ(quillet::base::clip(quillet::base::textOf(vars.category)), "Family");
  });
  rt.createTab(23, control::TabSheet);
  rt.createTab(24, control::TabSheet);
  // A new tab stays hidden until it is shown.
  EXPECT_FALSE(rt.visible(23));
  rt.show(23, 24);
  rt.setCaption(23, "Family");
  rt.setCaption(24, "Work");
  EXPECT_EQ(rt.tabs(control::TabSheet),
            (std::vector<std::pair<int, std::string>>{{22, "ALL"}, {23, "Family"}, {24, "Work"}}));
  // The 3 is a place in the row, counted from 1, not a control number: with 22, 23 and 24 in the
  // row it means control 24.
  rt.chooseTab(control::TabSheet, 3).then([&](ScriptedRuntime& r) {
    // No store() is needed for a tab: the choice has already reached the bound variable.
    EXPECT_EQ(vars.sheet, 3);
    EXPECT_EQ(r.choice(control::TabSheet), 3);
    r.destroy(24);  // the chosen tab: the first is chosen
    EXPECT_EQ(r.choice(control::TabSheet), 1);
    EXPECT_EQ(r.tabs(control::TabSheet).size(), 2u);
  });
  std::vector<LoopEvent> seen = runLoop();
  // Choosing a tab gives NewSelection without a Selected before it, and the fall back to the first
  // tab after destroy() gives no event at all.
  std::vector<LoopEvent> expected = {{event::Selected, control::CategoryCombo},
                                     {event::NewSelection, control::CategoryCombo},
                                     {event::NewSelection, control::TabSheet},
                                     {event::CloseWindow, 0}};
  EXPECT_EQ(seen, expected);
}

TEST_F(ScriptedRuntimeTest, DialogAnswersComeFromTheQueue) {
  // Answers are used up in the order queued, message boxes and file dialogs apart. The name of 120
  // bytes is longer than the field of 100 it goes into, so it will be cut.
  rt.answerMessageBox(rt::ButtonNo).answerFileDialog(std::string(120, 'p')).cancelFileDialog();
  EXPECT_EQ(rt.messageBox("one|two", "Caption", rt::MessageIcon::Question, rt::ButtonYes | rt::ButtonNo), rt::ButtonNo);
  char name[100];
  quillet::base::assignFixed(name, "start.qlt");
  EXPECT_TRUE(rt.fileDialog("Open", "Quillet|*.qlt|ALL|*.*", Binding::text(name), rt::FileDialogStyle::Open));
  EXPECT_EQ(quillet::base::textOf(name), std::string(100, 'p'));
  // Cancelling returns false and leaves the name from the earlier dialog in place.
  EXPECT_FALSE(rt.fileDialog("Save", "Quillet|*.qlt", Binding::text(name), rt::FileDialogStyle::Save));
  EXPECT_EQ(quillet::base::textOf(name), std::string(100, 'p'));
  ASSERT_EQ(rt.fileDialogs().size(), 2u);
  // The record holds the name as it was when the dialog opened, without its padding, not the
  // answer that replaced it.
  EXPECT_EQ(rt.fileDialogs()[0].initialName, "start.qlt");
  EXPECT_TRUE(problems.empty());

  // No queued answer: a problem, never a silent pass.
  rt.messageBox("text", "Unexpected", rt::MessageIcon::None, rt::ButtonOk);
  EXPECT_FALSE(rt.fileDialog("Again", "", Binding::text(name), rt::FileDialogStyle::Open));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("Unexpected"), std::string::npos);
  // The box without an answer is recorded too, besides being reported as a problem.
  ASSERT_EQ(rt.messageBoxes().size(), 2u);
  EXPECT_EQ(rt.messageBoxes()[0].caption, "Caption");
  EXPECT_EQ(rt.messageBoxes()[0].text, "one|two");
}

TEST_F(ScriptedRuntimeTest, TicksMoveTheProgramClockAndHelpNeedsAHelpFile) {
  // The ticks let the timer's interval pass on the program clock.
  qc::ManualClock manual({{2005, 6, 30}, {23, 59, 59, 90}});
  // Installed before the first clock reading, so that start and the later reading come from the
  // same clock.
  qc::Clock* previous = qc::install(&manual);
  const std::int64_t start = rt.clock();
  // Setting the timer to 0 stops it, so the three ticks after it give no event and move no time.
  rt.tick(2).then([](ScriptedRuntime& r) { r.setTimer(0); }).tick(3);
  int timers = 0;
  runLoop([&](const LoopEvent& e) { timers += e.event == event::Timer; });
  EXPECT_EQ(timers, 2);
  // Two ticks of 20 hundredths each. From 23:59:59.90 on 30 June that passes midnight and ends at
  // 0:00:00.30 on 1 July.
  EXPECT_EQ(rt.clock() - start, 40);
  EXPECT_EQ(manual.now(), (qc::LocalMoment{{2005, 7, 1}, {0, 0, 0, 30}}));
  // The manual clock is a local variable, so the earlier clock must be back before the test
  // returns.
  qc::install(previous);

  rt.help("~CoolStuff");
  EXPECT_TRUE(rt.helpShown().empty());  // no help file named yet
  rt.setHelpFile("Quillet.hlp");
  rt.help("~CoolStuff");
  EXPECT_EQ(rt.helpShown(), std::vector<std::string>{"~CoolStuff"});
}

TEST(ScriptedRuntimeDialogs, NumberEntriesShowAndReadThroughTheirPictures) {
  ScriptedRuntime r;
  std::vector<std::string> problems;
  r.setProblemHandler([&](const std::string& p) { problems.push_back(p); });
  std::int32_t date = 0, time = 0;
  ASSERT_TRUE(r.openWindow(rt::kWindowDescription, rt::kExportDialog,
                           {Binding::longNumber(&date), Binding::longNumber(&time)}));
  // A zero date shows as the empty picture, while a zero time shows as 0:00. Both come from the
  // variables when the window opens, without a refresh.
  EXPECT_EQ(r.text(rt::export_dialog::DateEntry), "  /  /  ");
  EXPECT_EQ(r.text(rt::export_dialog::TimeEntry), " 0:00");
  time = quillet::clock::standardTime(10, 30, 0, 0);
  date = quillet::clock::standardDate(2024, 2, 29);
  r.refresh(rt::kAllControls);
  EXPECT_EQ(r.text(rt::export_dialog::TimeEntry), "10:30");
  EXPECT_EQ(r.text(rt::export_dialog::DateEntry), " 2/29/24");
  // Typing 0:00 stores "no time", not midnight; Enter presses the default
  // button after the typed time is stored.
  // Enter on the focused Cancel button presses Cancel.
  r.pressKey(rt::export_dialog::ExportCancelButton, rt::key::Enter);
  r.type(rt::export_dialog::TimeEntry, "0:00").pressKey(rt::export_dialog::TimeEntry, rt::key::Enter);
  LoopEvent e;
  bool cancelled = false;
  while (r.eventLoopPass(e)) {
    if (e.event == event::Accepted && e.control == rt::export_dialog::ExportCancelButton) cancelled = true;
    if (e.control == rt::export_dialog::ExportOkButton) {
      // The variable held 10:30 before, so zero proves that the typed time was stored ahead of the
      // button's events.
      EXPECT_EQ(time, 0);
      // Ends the loop before the script runs out, so the last event delivered is the button's
      // Accepted and not a close.
      r.endLoop();
    }
  }
  EXPECT_EQ(r.delivered().back(), (LoopEvent{event::Accepted, rt::export_dialog::ExportOkButton}));
  // Pressing Cancel did not end the loop by itself: closing is up to the program, and here the
  // handler just notes the event.
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(problems.empty());
}
