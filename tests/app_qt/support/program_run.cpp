/*
 * Runs the program with a scripted user: run hangs a hook on the runtime that hands out one step
 * when the program waits, then blocks in MainProcedure until it returns. Steps use the helpers
 * below to reach the live window's widgets.
 */
#include "program_run.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <gtest/gtest.h>

#include "app/app_runtime.h"
#include "app/main_procedure.h"
#include "runtime/control_numbers.h"

namespace quillet::app::testing {

bool ProgramRun::run(const std::string& cardFile) {
  UseRuntime(runtime_);
  runtime_.initialise();
  runtime_.setHeadlessDialogs(true);
  size_t next = 0;
  bool ranOut = false;
  bool acting = false;
  runtime_.setWaitHook([&] {
    // A step may make the program wait again, as a modal box does; without this flag the next step
    // would start inside the unfinished one.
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
  MainProcedure(cardFile);
  // The hook refers to locals of this call, so it must not outlive them.
  runtime_.setWaitHook(nullptr);
  // An early end fails too: with two steps and an exit after the first, next is 1.
  return !ranOut && next == steps_.size();
}

std::vector<std::string> rows(runtime::qt::QtRuntime& runtime) {
  auto* view = qobject_cast<QListView*>(runtime.controlWidget(runtime::control::CardListBox));
  std::vector<std::string> out;
  for (int i = 0; view && i < view->model()->rowCount(); ++i)
    out.push_back(view->model()->index(i, 0).data().toString().toStdString());
  return out;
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
