#include "app/logo_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "runtime/control_numbers.h"
#include "support/scripted_app.h"

namespace control = quillet::runtime::control;
using quillet::runtime::ScriptedRuntime;

namespace {

class LogoAnimationTest : public quillet::testing::ScriptedApp {
 protected:
  void SetUp() override {
    ScriptedApp::SetUp();
    rt.cancelFileDialog();  // no card file at start
  }
  // Notes the logo's image and the window's timer at this point of the script.
  void note() {
    rt.then([this](ScriptedRuntime& r) {
      images.push_back(r.image(control::LogoImage));
      timers.push_back(r.timer());
    });
  }
  std::vector<std::string> images;
  std::vector<int> timers;
};

}  // namespace

TEST_F(LogoAnimationTest, TenTicksShowTheFiveFramesTwice) {
  note();
  for (int i = 0; i < 10; ++i) {
    rt.tick();
    note();
  }
  quillet::app::MainProcedure();
  std::vector<std::string> expected = {"QUILLET.ICO"};
  for (int round = 0; round < 2; ++round)
    for (int frame = 1; frame <= 5; ++frame) expected.push_back("~Quillet" + std::to_string(frame) + ".ico");
  EXPECT_EQ(images, expected);
}

TEST_F(LogoAnimationTest, FocusPausesAndResumesAndClicksToggle) {
  rt.tick(2).loseFocus();
  note();  // paused on frame 2
  rt.tick();
  note();  // a stopped timer raises nothing
  rt.gainFocus().tick();
  note();  // runs on with frame 3
  rt.click(control::LogoArea);
  note();  // stopped, still image
  rt.click(control::LogoArea).tick();
  note();  // running again
  rt.click(control::LogoArea).loseFocus().gainFocus();
  note();  // the focus restarts even what a click stopped
  quillet::app::MainProcedure();
  EXPECT_EQ(images, (std::vector<std::string>{"~Quillet2.ico", "~Quillet2.ico", "~Quillet3.ico", "~Quillet.ico",
                                              "~Quillet4.ico", "~Quillet.ico"}));
  EXPECT_EQ(timers, (std::vector<int>{0, 0, 20, 0, 20, 20}));
}

TEST_F(LogoAnimationTest, AMinimizedWindowShowsNoFramesUntilItIsShownAgain) {
  rt.tick().minimize().tick(3);
  note();  // still on frame 1, the timer kept
  rt.restore().tick();
  note();  // frame 2 follows
  quillet::app::MainProcedure();
  EXPECT_EQ(images, (std::vector<std::string>{"~Quillet1.ico", "~Quillet2.ico"}));
  EXPECT_EQ(timers, (std::vector<int>{20, 20}));
}
