/*
 * Lets a script play the user: the runtime calls a hook whenever the program waits for input, and
 * the hook runs the next queued step. Steps reach the program through its own widgets and menu
 * actions. When the steps are used up and the program still waits, the hook picks Exit once and
 * the run counts as failed.
 */
#include "program_run.h"

#include <QAction>
#include <QDir>
#include <gtest/gtest.h>

#include "app/app_runtime.h"
#include "app/main_procedure.h"

namespace quillet::app::testing {

bool ProgramRun::run() {
  UseRuntime(runtime_);
  runtime_.initialise();
  runtime_.setHeadlessDialogs(true);
  size_t next = 0;
  bool ranOut = false;
  bool acting = false;
  runtime_.setWaitHook([&] {
    // A step may make the program wait again before it returns; that nested call must not start
    // the next step.
    if (acting) return;
    acting = true;
    if (next < steps_.size()) {
      steps_[next++](runtime_);
    } else if (!ranOut) {
      ranOut = true;
      pickMenuItem(runtime_, "ExitItem");
    }
    acting = false;
  });
  MainProcedure();
  // The hook captures locals of this function by reference, so it is removed before they go.
  runtime_.setWaitHook(nullptr);
  // Steps left over fail the run too: the program then ended earlier than the script expected.
  return !ranOut && next == steps_.size();
}

void pickMenuItem(runtime::qt::QtRuntime& runtime, const char* name) {
  QWidget* window = runtime.windowWidget();
  QAction* item = window ? window->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
  ASSERT_NE(item, nullptr) << name;
  item->trigger();
}

void saveScreenshot(QWidget* widget, const std::string& name) {
  QDir().mkpath(QStringLiteral(QUILLET_SCREENSHOT_DIR));
  QString path = QStringLiteral(QUILLET_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png";
  EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

}  // namespace quillet::app::testing
