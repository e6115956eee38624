// The program's commands of several writes, cut by a power cut at each of
// their writes: the card file then holds the state before the command or
// after it, never a card lost between the two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

// The live cards as quillet-tool lists them, one row a line.
std::string listed(const std::string& cardFile) {
  RunResult r = runTool("quillet-tool", {"list", cardFile});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// quillet-play SCRIPT in `dir`, whose folders "config" and "state" hold the
// profile and the control file, with a fault plan when one is given.
RunResult play(const Scratch& dir, const std::string& script, const std::string& fault = "") {
  const std::string path = dir.file("session.play");
  writeFile(path, script);
  setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  return fault.empty() ? runTool("quillet-play", {path}) : runTool("quillet-play", {"--fault", fault, path});
}

TEST(ProgramPowerCut, AnUndoneSaveKeepsOneVersionOfTheCardAtEveryWrite) {
  Scratch dir;
  const std::string cards = dir.file("cards.qlt");
  const std::string setup = "new-file " + cards + "\nadd-card " + cards + " Baker | Ann | | 0 |\nprofile " + cards + "\n";
  const std::string session =
      "profile " + cards + "\nrow CardListBox 1\nenter LastNameEntry Adams\nclick SaveButton\nclick UndoButton\n";
  ASSERT_EQ(play(dir, setup).status, 0);
  const std::string before = listed(cards);
  ASSERT_NE(before.find("Baker, Ann"), std::string::npos);
  const std::string fresh = readFile(cards);
  // The run without a fault tells how many writes the session makes.
  RunResult counted = play(dir, session, "power-cut:0");
  ASSERT_EQ(counted.status, 0) << counted.err;
  const int writes = std::atoi(counted.err.substr(counted.err.rfind("writes: ") + 8).c_str());
  ASSERT_GT(writes, 4);
  const std::string saved = "Adams, Ann\n";
  for (int cut = 1; cut <= writes; ++cut) {
    writeFile(cards, fresh);
    // A cut commit's control file goes with the card file it was cut with.
    std::filesystem::remove_all(dir.file("state"));
    play(dir, session, "power-cut:" + std::to_string(cut));
    const std::string after = listed(cards);
    EXPECT_TRUE(after == before || after.find(saved) != std::string::npos) << "cut at write " << cut << ":\n" << after;
    RunResult check = runTool("quillet-tool", {"check", cards});
    EXPECT_EQ(check.status, 0) << "cut at write " << cut << ": " << check.out << check.err;
  }
}

}  // namespace
}  // namespace quillet::tools_test
