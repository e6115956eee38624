// Runs the whole program (MainProcedure on the Qt runtime) while a script
// acts as the user: each step runs when the program waits for input.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "runtime/qt/qt_runtime.h"

namespace quillet::app::testing {

class ProgramRun {
 public:
  using Step = std::function<void(runtime::qt::QtRuntime&)>;

  ProgramRun& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // Runs MainProcedure (as "quillet CARDFILE" when `cardFile` is given)
  // until it returns; false when the script ran out before the program
  // ended (the program is then told to exit).
  bool run(const std::string& cardFile = {});

  runtime::qt::QtRuntime& runtime() { return runtime_; }

 private:
  runtime::qt::QtRuntime runtime_;
  std::vector<Step> steps_;
};

// The rows the card list box shows, as the user reads them.
std::vector<std::string> rows(runtime::qt::QtRuntime& runtime);

// Picks the menu item named `name` ("ExitItem") of the current window.
void pickMenuItem(runtime::qt::QtRuntime& runtime, const char* name);
void saveScreenshot(QWidget* widget, const std::string& name);

}  // namespace quillet::app::testing
