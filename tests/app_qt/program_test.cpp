// The whole program on the Qt runtime: start-up, the logo animation, the
// Help menu, the about box and the ways out.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/qt/help_window.h"
#include "support/program_run.h"

namespace quillet::app::testing {
namespace {

namespace control = runtime::control;
using runtime::qt::QtRuntime;

TEST(Program, StartsWithTheMainWindowAndEndsByExit) {
  ProgramRun program;
  // Set inside the step, so that the test also proves that the step ran past its ASSERT_NE.
  bool checked = false;
  program.then([&](QtRuntime& rt) {
    QWidget* window = rt.windowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), runtime::kMainWindow);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(rt.windowIcon(), "~Quillet.ico");
    EXPECT_FALSE(rt.controlWidget(control::UndoButton)->isEnabled());
    EXPECT_EQ(rt.choice(control::TabSheet), 1);
    EXPECT_EQ(rt.helpFile(), "Quillet.hlp");
    saveScreenshot(window, "program_main_window");
    checked = true;
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  EXPECT_TRUE(checked);
  // The runtime belongs to ProgramRun and outlives the program, so it can still be asked whether a
  // window was left behind.
  EXPECT_EQ(program.runtime().windowWidget(), nullptr);
}

// The script holds no Exit step. If closing the window did not end the program, its next wait
// would find the script used up and run() would return false.
TEST(Program, ClosingTheMainWindowEndsItAsExitDoes) {
  ProgramRun program;
  program.then([](QtRuntime& rt) { rt.windowWidget()->close(); });
  EXPECT_TRUE(program.run());
  EXPECT_EQ(program.runtime().windowWidget(), nullptr);
}

// Twenty steps sample the picture, one per wait, then a click must stop the timer and bring back
// the plain icon. The order of the frames is checked after the run.
TEST(Program, TheLogoTurnsThroughItsFramesAndAClickStopsIt) {
  ProgramRun program;
  std::vector<std::string> frames;
  std::function<void(QtRuntime&)> watch = [&](QtRuntime& rt) {
    std::string image = rt.image(control::LogoImage);
    // Several waits can pass during one frame, so a picture is recorded only when it differs from
    // the last one recorded.
    if (frames.empty() || frames.back() != image) frames.push_back(image);
    rt.setTimer(1);  // tick fast; regaining the focus would set 20 back
  };
  // then() takes a copy of watch each time, but the copies capture frames by reference and so fill
  // the same list.
  for (int i = 0; i < 20; ++i) program.then(watch);
  program.then([](QtRuntime& rt) {
    QTest::mouseClick(rt.controlWidget(control::LogoArea), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rt.timer(), 0);
    EXPECT_EQ(rt.image(control::LogoImage), "~Quillet.ico");
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  // Frames follow each other 1, 2, 3, 4, 5, 1, ...
  ASSERT_GE(frames.size(), 3u);
  for (size_t i = 1; i < frames.size(); ++i) {
    // The frame digit is the character at index 8. "~Quillet.ico" has 12 characters and no digit
    // there, so a pair that includes it is skipped.
    if (frames[i - 1].size() < 13 || frames[i].size() < 13) continue;
    int before = frames[i - 1][8] - '0', after = frames[i][8] - '0';
    // The remainder makes the count wrap: 4 is followed by 4 % 5 + 1 = 5, and 5 by 5 % 5 + 1 = 1.
    EXPECT_EQ(after, before % 5 + 1) << frames[i - 1] << " -> " << frames[i];
  }
}

// windowWidget() follows the current window: the about box while it is open, the main window again
// after OK. The last step depends on this, because "ExitItem" is looked up in the current window.
TEST(Program, AboutBoxOpensFromTheHelpMenuAndClosesWithOk) {
  ProgramRun program;
  bool seen = false;
  program.then([](QtRuntime& rt) { pickMenuItem(rt, "AboutItem"); });
  program.then([&](QtRuntime& rt) {
    QWidget* about = rt.windowWidget();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->objectName(), runtime::kAboutDialog);
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
    seen = true;
    saveScreenshot(about, "program_about_box");
    QTest::mouseClick(rt.controlWidget(runtime::about_dialog::AboutOkButton), Qt::LeftButton);
  });
  program.then([](QtRuntime& rt) {
    EXPECT_EQ(rt.windowWidget()->objectName(), runtime::kMainWindow);
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  EXPECT_TRUE(seen);
}

// The help window does not become the runtime's current window, so "ExitItem" is still found in
// the main window after the topic is closed.
TEST(Program, CoolStuffOpensItsHelpTopic) {
  ProgramRun program;
  program.then([](QtRuntime& rt) { pickMenuItem(rt, "CoolStuffItem"); });
  program.then([](QtRuntime& rt) {
    ASSERT_NE(rt.helpWindow(), nullptr);
    EXPECT_TRUE(rt.helpWindow()->isVisible());
    EXPECT_EQ(rt.helpWindow()->shownFile(), "help/coolstuff.html");
    rt.helpWindow()->close();
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
}

}  // namespace
}  // namespace quillet::app::testing
