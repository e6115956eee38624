// Unsaved edits in the real window: closing it with a name typed and not
// saved asks in a real message box, whose Cancel keeps the window and the
// typing, and whose Yes saves before the program ends.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "runtime/control_numbers.h"
#include "support/program_run.h"

namespace quillet::app::testing {
namespace {

namespace control = runtime::control;
using runtime::qt::QtRuntime;

QLineEdit* entry(QtRuntime& rt, int c) { return qobject_cast<QLineEdit*>(rt.controlWidget(c)); }

void typeInto(QtRuntime& rt, int c, const char* text) {
  QWidget* window = rt.windowWidget();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
  QTest::mouseClick(rt.controlWidget(c), Qt::LeftButton);
  QTest::keyClicks(entry(rt, c), text);
}

// Once the real box is up: what it shows is checked and saved as a
// screenshot, then `button` is pressed. The box runs its own loop, so this
// looks for it from a timer.
void pressInRealBox(QMessageBox::StandardButton button, bool* seen, const char* screenshot = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    timer->stop();
    timer->deleteLater();
    *seen = true;
    EXPECT_EQ(box->text().toStdString(), "Save changes to this card?");
    EXPECT_EQ(box->windowTitle().toStdString(), "Quillet");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (screenshot) {
      QDir().mkpath(QStringLiteral(QUILLET_SCREENSHOT_DIR));
      EXPECT_TRUE(box->grab().save(QStringLiteral(QUILLET_SCREENSHOT_DIR "/") + screenshot + ".png"));
    }
    box->button(button)->click();
  });
  timer->start();
}

TEST(UnsavedChangesInTheWindow, ClosingAsksInARealBoxWhoseCancelKeepsAndYesSaves) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-unsaved";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  const std::string file = (home / "cards.qlt").string();
  ResetAppState();

  bool cancelSeen = false, yesSeen = false;
  {
    ProgramRun program;  // no profile: the open dialog at start is cancelled
    program.then([&](QtRuntime& rt) {
      rt.answerFileDialog(file);
      pickMenuItem(rt, "NewFileItem");
    });
    program.then([](QtRuntime& rt) { typeInto(rt, control::LastNameEntry, "Smith"); });
    program.then([](QtRuntime& rt) { pickMenuItem(rt, "SaveCardItem"); });  // enabled once editing started
    program.then([&](QtRuntime& rt) {
      ASSERT_EQ(rows(rt), (std::vector<std::string>{"Smith"}));
      typeInto(rt, control::FirstNameEntry, "John");
      // Closed with the typing still in its box and not stored: the box asks.
      rt.setHeadlessDialogs(false);
      pressInRealBox(QMessageBox::Cancel, &cancelSeen, "unsaved_changes_box");
      rt.windowWidget()->close();
    });
    program.then([&](QtRuntime& rt) {
      EXPECT_TRUE(cancelSeen);
      ASSERT_NE(rt.windowWidget(), nullptr);
      EXPECT_EQ(entry(rt, control::FirstNameEntry)->text().toStdString(), "John");
      EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smith"}));
      pressInRealBox(QMessageBox::Yes, &yesSeen);
      rt.windowWidget()->close();
    });
    EXPECT_TRUE(program.run());
    EXPECT_TRUE(yesSeen);
  }

  ResetAppState();
  ProgramRun again;  // the profile names the new file
  again.then([](QtRuntime& rt) {
    EXPECT_EQ(rows(rt), (std::vector<std::string>{"Smith, John"}));
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(again.run());
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
