// The program in its real window refuses a damaged card file chosen in
// Open: the box names it as damaged, and the window stays on its own file.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/control_numbers.h"
#include "support/program_run.h"

namespace quillet::app::testing {
namespace {

using runtime::qt::QtRuntime;

TEST(ProgramOnADamagedFile, OpenShowsItIsDamagedAndKeepsTheCardFile) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-damaged-file";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "quillet");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  const std::string own = (home / "own.qlt").string(), damaged = (home / "damaged.qlt").string();
  // The title carries the path of the open file, so comparing it before and after shows which file
  // the window is on.
  const std::string title = "Quillet - A Personal Card File (" + own + ")";

  ProgramRun program;
  std::string caption, text;
  program.then([&](QtRuntime& rt) {
    rt.answerFileDialog(own);
    pickMenuItem(rt, "NewFileItem");
  });
  program.then([&](QtRuntime& rt) {
    ASSERT_EQ(rt.windowWidget()->windowTitle().toStdString(), title);
    // A copy of the new file cut inside its only page.
    std::ifstream in(own, std::ios::binary);
    // The empty braces are the end iterator: the whole file is read, byte for byte.
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The file must be longer than 200 bytes; with fewer the unsigned subtraction would wrap and
    // substr would copy it whole. The temporary stream is closed here, before the program opens
    // the copy.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() - 200);
    // The file dialog has its answer queued, so the message box is the modal window the handler
    // below expects.
    rt.answerFileDialog(damaged);
    rt.setHeadlessDialogs(false);
    // Set before the menu item is picked: a modal box holds up the program until it is closed, so
    // the handler has to read and accept it from within the event loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle().toStdString();
      text = box->text().toStdString();
      saveScreenshot(box, "program_damaged_file_refused");
      box->accept();
    });
    pickMenuItem(rt, "OpenFileItem");
  });
  program.then([&](QtRuntime& rt) {
    rt.setHeadlessDialogs(true);
    EXPECT_EQ(rt.windowWidget()->windowTitle().toStdString(), title);
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run());
  // Both strings start empty and are filled only by the handler, so a box that never came fails
  // here.
  EXPECT_EQ(caption, "Can't Open Quillet File");
  // The message must name the refused file by its full path; the rest of the text is left open and
  // printed if the check fails.
  EXPECT_NE(text.find(damaged + ": the file is damaged."), std::string::npos) << text;
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
