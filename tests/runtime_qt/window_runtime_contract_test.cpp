// What every window runtime promises the application (runtime/window_runtime.h),
// held by the scripted runtime and the Qt runtime alike: the same cases run
// on both. What only one of them does is tested beside it
// (tests/runtime/scripted_runtime_test.cpp, the other files here).
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <span>
#include <type_traits>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/scripted_runtime.h"
#include "support/window_fixture.h"

namespace quillet::runtime {
void PrintTo(const LoopEvent& e, std::ostream* os) { *os << "{" << e.event << ", " << e.control << "}"; }
}  // namespace quillet::runtime

namespace quillet::runtime::qt::testing {
namespace {

using FatalHandler = std::function<void(const std::string&)>;

// How each runtime is made ready and watched, and how a user acts on it;
// the cases use nothing else of it but the WindowRuntime interface.
struct Scripted {
  using Runtime = ScriptedRuntime;
  static void prepare(Runtime& r, std::vector<std::string>& problems) {
    r.setProblemHandler([&problems](const std::string& p) { problems.push_back(p); });
  }
  // The scripted runtime posts start-up events only as its script runs.
  static void opened(Runtime&) {}
  static void onFatal(Runtime& r, FatalHandler handler) {
    r.setFatalHandler([handler](const Runtime::FatalErrorShown& f) { handler(f.text); });
  }
  static void closeAll(Runtime&) {}
  // The scripted user acts as the loop runs.
  static void type(Runtime& r, int control, const char* text) { r.type(control, text); }
  static void click(Runtime& r, int control) { r.click(control); }
  static void closeByUser(Runtime& r) { r.closeWindowByUser(); }
  static void pressKey(Runtime& r, int control, int code) { r.pressKey(control, code); }
  static bool next(Runtime& r, LoopEvent& e) { return r.eventLoopPass(e); }
  static void minimize(Runtime& r) { r.minimize(); }
  static void letTimerRunOut(Runtime& r) { r.tick(); }
};

struct Qt {
  using Runtime = QtRuntime;
  static void prepare(Runtime& r, std::vector<std::string>&) { r.initialise(); }
  // The window active and its start-up events (the first focus) delivered.
  static void opened(Runtime& r) {
    QWidget* window = r.windowWidget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
    LoopEvent event;
    while (r.queuedEvents() > 0 && r.eventLoopPass(event)) {
    }
  }
  static void onFatal(Runtime& r, FatalHandler handler) { r.setFatalHandler(std::move(handler)); }
  static void closeAll(Runtime& r) {
    while (r.windowWidget()) r.closeWindow();
  }
  // The Qt user acts at once; the runtime queues what the program hears.
  static void type(Runtime& r, int control, const char* text) {
    QWidget* w = r.controlWidget(control);
    w->setFocus();
    QTest::keyClicks(w, text);
  }
  static void click(Runtime& r, int control) { QTest::mouseClick(r.controlWidget(control), ::Qt::LeftButton); }
  static void closeByUser(Runtime& r) { r.windowWidget()->close(); }
  static void pressKey(Runtime& r, int control, int code) {
    QWidget* w = r.controlWidget(control);
    w->setFocus();
    const ::Qt::Key qtKey = code == key::Enter    ? ::Qt::Key_Return
                            : code == key::Delete ? ::Qt::Key_Delete
                                                  : ::Qt::Key_Insert;
    QTest::keyClick(w, qtKey);
  }
  static bool next(Runtime& r, LoopEvent& e) { return r.queuedEvents() > 0 && r.eventLoopPass(e); }
  static void minimize(Runtime& r) { r.windowWidget()->showMinimized(); }
  // Longer than the window's timer of 20 hundredths.
  static void letTimerRunOut(Runtime&) { QTest::qWait(350); }
};

template <typename Kind>
class WindowRuntimeContract : public ::testing::Test {
 protected:
  void SetUp() override {
    Kind::prepare(runtime, problems);
    ASSERT_TRUE(runtime.openWindow(kWindowDescription, kMainWindow, vars.bindings()));
    Kind::opened(runtime);
  }
  void TearDown() override { Kind::closeAll(runtime); }

  std::string field(std::span<const char> f) const { return std::string(base::clip(base::textOf(f))); }
  // Passes until `wanted` arrives; false when the events ran out first.
  bool deliverUntil(const LoopEvent& wanted) {
    LoopEvent e;
    while (Kind::next(runtime, e))
      if (e == wanted) return true;
    return false;
  }

  typename Kind::Runtime runtime;
  MainWindowVariables vars;
  std::vector<std::string> problems;
};

using Runtimes = ::testing::Types<Scripted, Qt>;
class RuntimeNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, Scripted> ? "Scripted" : "Qt";
  }
};
TYPED_TEST_SUITE(WindowRuntimeContract, Runtimes, RuntimeNames);

TYPED_TEST(WindowRuntimeContract, OpensFromTheDescriptionAndRefusesBindingsThatDoNotMatch) {
  WindowRuntime& rt = this->runtime;
  EXPECT_EQ(rt.timer(), 20);
  EXPECT_EQ(rt.image(control::LogoImage), "QUILLET.ICO");
  EXPECT_EQ(rt.choice(control::TabSheet), 1);
  EXPECT_EQ(rt.caption(control::AllTab), "ALL");
  rt.setCaption(0, "Quillet - cards.qlt");

  // Too few bindings, a text of the wrong size or an unknown window: refused,
  // and the main window stays current.
  std::vector<Binding> fewer = this->vars.bindings();
  fewer.pop_back();
  EXPECT_FALSE(rt.openWindow(kWindowDescription, kMainWindow, fewer));
  std::vector<Binding> wrongSize = this->vars.bindings();
  wrongSize[3] = Binding::text(this->vars.firstName);  // the last name's place, 20 bytes instead of 30
  EXPECT_FALSE(rt.openWindow(kWindowDescription, kMainWindow, wrongSize));
  EXPECT_FALSE(rt.openWindow(kWindowDescription, "NOSUCH$WINDOW", {}));
  EXPECT_EQ(rt.caption(0), "Quillet - cards.qlt");
  EXPECT_EQ(rt.caption(control::AllTab), "ALL");
}

TYPED_TEST(WindowRuntimeContract, PropertiesReadBackWhatWasSet) {
  WindowRuntime& rt = this->runtime;
  rt.setTimer(0);
  EXPECT_EQ(rt.timer(), 0);
  rt.setTimer(35);
  EXPECT_EQ(rt.timer(), 35);
  rt.setImage(control::LogoImage, "~Quillet3.ico");
  EXPECT_EQ(rt.image(control::LogoImage), "~Quillet3.ico");
  rt.setCaption(0, "Quillet - cards.qlt");
  EXPECT_EQ(rt.caption(0), "Quillet - cards.qlt");
  rt.setCaption(control::ShowAllButton, "Show &All");
  EXPECT_EQ(rt.caption(control::ShowAllButton), "Show &All");
}

// Shown again, the timer runs on: tests/runtime_qt/main_window_test.cpp and
// tests/app/logo_animation_test.cpp.
TYPED_TEST(WindowRuntimeContract, AMinimizedWindowsTimerStandsStill) {
  WindowRuntime& rt = this->runtime;
  TypeParam::minimize(this->runtime);
  TypeParam::letTimerRunOut(this->runtime);
  EXPECT_FALSE(this->deliverUntil({event::Timer, 0}));
  EXPECT_EQ(rt.timer(), 20);  // the interval stays set
}

// A refresh shows the variables; a store writes what the controls show back,
// whatever the variables were changed to meanwhile.
TYPED_TEST(WindowRuntimeContract, StoreWritesBackWhatTheLastRefreshShowed) {
  WindowRuntime& rt = this->runtime;
  MainWindowVariables& v = this->vars;
  base::assignFixed(v.lastName, "Smørrebrød");
  base::assignFixed(v.contents, "Lunch\r\nat noon");
  v.listByCompany = 1;
  v.letter = 3;
  rt.refresh(kAllControls);
  base::assignFixed(v.lastName, "Jones");
  base::assignFixed(v.contents, "");
  v.listByCompany = 0;
  v.letter = 7;
  rt.store(control::LastNameEntry);
  EXPECT_EQ(this->field(v.lastName), "Smørrebrød");
  EXPECT_EQ(this->field(v.contents), "");  // not stored yet
  rt.store(kAllControls);
  EXPECT_EQ(this->field(v.contents), "Lunch\r\nat noon");
  EXPECT_EQ(v.listByCompany, 1);
  EXPECT_EQ(v.letter, 3);

  // A refresh of one control leaves the others as they show.
  base::assignFixed(v.firstName, "Ann");
  base::assignFixed(v.company, "Acme");
  rt.refresh(control::FirstNameEntry);
  base::assignFixed(v.company, "");
  rt.store(kAllControls);
  EXPECT_EQ(this->field(v.firstName), "Ann");
  EXPECT_EQ(this->field(v.company), "");
}

// Positions in a text control count bytes of the field, from 1; with no
// selection the end is the start - 1.
TYPED_TEST(WindowRuntimeContract, SelectionPositionsCountBytesOfTheField) {
  WindowRuntime& rt = this->runtime;
  base::assignFixed(this->vars.lastName, "ééab");
  base::assignFixed(this->vars.phones, "12\r\n3é4");
  rt.refresh(kAllControls);
  rt.select(control::LastNameEntry, 5, 6);
  EXPECT_EQ(rt.selectionStart(control::LastNameEntry), 5);
  EXPECT_EQ(rt.selectionEnd(control::LastNameEntry), 6);
  rt.select(control::PhoneBox, 6, 8);
  EXPECT_EQ(rt.selectionStart(control::PhoneBox), 6);
  EXPECT_EQ(rt.selectionEnd(control::PhoneBox), 8);
  rt.select(control::PhoneBox, 6);
  EXPECT_EQ(rt.selectionStart(control::PhoneBox), 6);
  EXPECT_EQ(rt.selectionEnd(control::PhoneBox), 5);
}

// select() moves the focus: the control's Selected event is posted, and no
// new selection.
TYPED_TEST(WindowRuntimeContract, SelectGivesTheFocusAndPostsSelected) {
  WindowRuntime& rt = this->runtime;
  rt.select(control::ContentsBox);
  LoopEvent e;
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Selected, control::ContentsBox}));
  rt.select(control::CompanyEntry);
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Selected, control::CompanyEntry}));
}

TYPED_TEST(WindowRuntimeContract, PostedEventsComeInOrderAndEndLoopEndsTheLoop) {
  WindowRuntime& rt = this->runtime;
  rt.postEvent(event::Accepted, control::LogoArea);
  rt.postEvent(event::NewSelection, control::TabSheet);
  LoopEvent e;
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Accepted, control::LogoArea}));
  // Posted while handling: after the events already waiting.
  rt.postEvent(event::Timer, 0);
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::NewSelection, control::TabSheet}));
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Timer, 0}));
  rt.endLoop();
  EXPECT_FALSE(rt.eventLoopPass(e));
}

// The program sees what was typed so far when a button is accepted and when
// the user closes the window.
TYPED_TEST(WindowRuntimeContract, TypingIsStoredBeforeAButtonOrTheWindowsClose) {
  TypeParam::type(this->runtime, control::CompanyEntry, "Acme");
  TypeParam::click(this->runtime, control::SaveButton);
  ASSERT_TRUE(this->deliverUntil({event::Accepted, control::SaveButton}));
  EXPECT_EQ(this->field(this->vars.company), "Acme");

  TypeParam::type(this->runtime, control::LastNameEntry, "Smith");
  TypeParam::closeByUser(this->runtime);
  ASSERT_TRUE(this->deliverUntil({event::CloseWindow, 0}));
  EXPECT_EQ(this->field(this->vars.lastName), "Smith");
  EXPECT_TRUE(this->problems.empty());
}

// The user's close ends the loop, unless the program suppresses it; then
// the loop goes on. endLoop() ends it at once.
TYPED_TEST(WindowRuntimeContract, AClosedWindowEndsTheLoopUnlessSuppressed) {
  WindowRuntime& rt = this->runtime;
  TypeParam::closeByUser(this->runtime);
  ASSERT_TRUE(this->deliverUntil({event::CloseWindow, 0}));
  rt.suppressDefault();
  rt.postEvent(event::Timer, 0);
  LoopEvent e;
  ASSERT_TRUE(rt.eventLoopPass(e));
  EXPECT_EQ(e, (LoopEvent{event::Timer, 0}));
  TypeParam::closeByUser(this->runtime);
  ASSERT_TRUE(this->deliverUntil({event::CloseWindow, 0}));
  EXPECT_FALSE(rt.eventLoopPass(e));
}

// Enter in the phone box raises its pre-alert before the line break: the
// handler sees the text as typed and may rewrite it; the break follows at
// the next pass unless the handler suppresses it. Elsewhere Enter is the
// box's own line break; in the list box it is an alert key.
TYPED_TEST(WindowRuntimeContract, PreAlertComesBeforeTheLineBreakAndAlertKeysTellTheirCode) {
  WindowRuntime& rt = this->runtime;
  MainWindowVariables& v = this->vars;
  base::assignFixed(v.phones, "5551234");
  rt.refresh(control::PhoneBox);
  rt.select(control::PhoneBox, 8);
  TypeParam::pressKey(this->runtime, control::PhoneBox, key::Enter);
  ASSERT_TRUE(this->deliverUntil({event::PreAlertKey, control::PhoneBox}));
  EXPECT_EQ(rt.keyCode(), key::Enter);
  rt.store(control::PhoneBox);
  EXPECT_EQ(this->field(v.phones), "5551234");
  base::assignFixed(v.phones, "555-1234");
  rt.refresh(control::PhoneBox);
  rt.select(control::PhoneBox, 9);
  rt.postEvent(event::Timer, 0);
  ASSERT_TRUE(this->deliverUntil({event::Timer, 0}));
  rt.store(control::PhoneBox);
  EXPECT_EQ(this->field(v.phones), "555-1234\r\n");
  EXPECT_EQ(rt.selectionStart(control::PhoneBox), 11);

  TypeParam::pressKey(this->runtime, control::PhoneBox, key::Enter);
  ASSERT_TRUE(this->deliverUntil({event::PreAlertKey, control::PhoneBox}));
  rt.suppressDefault();
  rt.postEvent(event::Timer, 0);
  ASSERT_TRUE(this->deliverUntil({event::Timer, 0}));
  rt.store(control::PhoneBox);
  EXPECT_EQ(this->field(v.phones), "555-1234\r\n");

  v.addRow(v.cards, "Adams, Ann");
  rt.refresh(control::CardListBox);
  rt.select(control::CardListBox, 1);
  TypeParam::pressKey(this->runtime, control::CardListBox, key::Delete);
  ASSERT_TRUE(this->deliverUntil({event::AlertKey, control::CardListBox}));
  EXPECT_EQ(rt.keyCode(), key::Delete);

  TypeParam::pressKey(this->runtime, control::ContentsBox, key::Enter);
  LoopEvent e;
  while (TypeParam::next(this->runtime, e)) EXPECT_NE(e.event, event::PreAlertKey) << e.control;
  rt.store(control::ContentsBox);
  EXPECT_EQ(base::textOf(v.contents).substr(0, 2), "\r\n");
  EXPECT_TRUE(this->problems.empty());
}

// Tabs made at run time: captioned, chosen by select() (the bound variable
// follows) and destroyed; a range that ends before it starts is empty.
TYPED_TEST(WindowRuntimeContract, TabsAreCreatedCaptionedChosenAndDestroyed) {
  WindowRuntime& rt = this->runtime;
  const int family = control::FirstAddedTab, work = control::FirstAddedTab + 1;
  rt.createTab(family, control::TabSheet);
  rt.createTab(work, control::TabSheet);
  rt.show(family, work);
  rt.setCaption(family, "Family");
  rt.setCaption(work, "Work");
  EXPECT_EQ(rt.caption(family), "Family");
  EXPECT_EQ(rt.caption(work), "Work");
  rt.select(work);
  EXPECT_EQ(rt.choice(control::TabSheet), 3);
  EXPECT_EQ(this->vars.tab, 3);
  rt.refresh(control::TabSheet);
  EXPECT_EQ(rt.choice(control::TabSheet), 3);  // the variable followed, so a refresh keeps the tab
  rt.select(control::TabSheet, 1);
  rt.destroy(work);
  EXPECT_EQ(rt.choice(control::TabSheet), 1);
  rt.destroy(family, control::AllTab);  // an empty range
  EXPECT_EQ(rt.caption(family), "Family");
  rt.select(family);
  EXPECT_EQ(rt.choice(control::TabSheet), 2);
  EXPECT_EQ(this->vars.tab, 2);
  rt.select(control::TabSheet, 1);
  EXPECT_EQ(this->vars.tab, 1);
}

TYPED_TEST(WindowRuntimeContract, ProfileReadsBackWhatWasWrittenIgnoringCase) {
  WindowRuntime& rt = this->runtime;
  const std::string file = "QUILLET-CONTRACT-" + std::to_string(::getpid()) + ".INI";
  EXPECT_EQ(rt.readProfile(file, "CurrentFile", "QuilletFile", "none"), "none");
  ASSERT_TRUE(rt.writeProfile(file, "CurrentFile", "QuilletFile", "/home/a.qlt"));
  EXPECT_EQ(rt.readProfile(file, "currentfile", "QUILLETFILE", ""), "/home/a.qlt");
  ASSERT_TRUE(rt.writeProfile(file, "CurrentFile", "QuilletFile", "/home/b.qlt"));
  EXPECT_EQ(rt.readProfile(file, "CurrentFile", "QuilletFile", ""), "/home/b.qlt");
  EXPECT_EQ(rt.readProfile(file, "CurrentFile", "Other", "x"), "x");
}

TYPED_TEST(WindowRuntimeContract, FatalErrorsShowTheCodesTextAndTheExtra) {
  std::vector<std::string> shown;
  TypeParam::onFatal(this->runtime, [&shown](const std::string& text) { shown.push_back(text); });
  this->runtime.fatalError(30, "lists");
  this->runtime.fatalError(std::nullopt, "Internal error : tree line 7");
  EXPECT_EQ(shown, (std::vector<std::string>{"Entry Not Found : lists", "Internal error : tree line 7"}));
  EXPECT_TRUE(this->problems.empty());
}

}  // namespace
}  // namespace quillet::runtime::qt::testing
