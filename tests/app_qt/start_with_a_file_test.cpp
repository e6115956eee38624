// "quillet CARDFILE" from the desktop (Open With) with a file that cannot
// be loaded: the reason is shown in the window's message box, where a user
// who started the program from the desktop sees it, and the window goes on
// with the card file the profile names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/program_run.h"

namespace quillet::app::testing {
namespace {

using runtime::qt::QtRuntime;

TEST(ProgramStartedWithAFile, AMissingFileIsNamedInABoxAndTheRememberedFileLoads) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "quillet-qt-start-with-a-file";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "quillet");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  const std::string own = (home / "own.qlt").string(), missing = (home / "missing.qlt").string();

  ProgramRun first;  // makes own.qlt, which the profile then names
  first.then([&](QtRuntime& rt) {
    rt.answerFileDialog(own);
    pickMenuItem(rt, "NewFileItem");
  });
  first.then([](QtRuntime& rt) { pickMenuItem(rt, "ExitItem"); });
  ASSERT_TRUE(first.run());

  ProgramRun program;
  std::string title;
  program.then([&](QtRuntime& rt) {
    title = rt.windowWidget()->windowTitle().toStdString();
    pickMenuItem(rt, "ExitItem");
  });
  EXPECT_TRUE(program.run(missing));
  const auto& boxes = program.runtime().shownMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Can't Open Quillet File");
  EXPECT_EQ(boxes[0].text, missing + "|There is no such file.");
  EXPECT_EQ(title, "Quillet - A Personal Card File (" + own + ")");
  EXPECT_TRUE(program.runtime().shownFileDialogs().empty());
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace quillet::app::testing
