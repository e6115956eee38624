/*
 * Tests an INI-style profile on two levels. profileLookup and profileUpdate work on text alone, so
 * their tests need no disk. readProfileString and writeProfileString apply the same rules to a
 * file found by profilePath, and run in a fixture that points XDG_CONFIG_HOME at a temporary
 * folder. Writing must leave unrelated lines, symbolic links and other users' files as they were.
 */
#include "runtime/profile_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillet::runtime {
namespace {

// The blanks around QuilletFile's equals sign and after its value are there to be trimmed on
// lookup, and to show which lines an update leaves untouched.
const char* const kSample =
    "; remembered between runs\n"
    "[Window]\n"
    "Left=10\n"
    "\n"
    "[CurrentFile]\n"
    "QuilletFile = /home/me/cards.qlt \n"
    "Other=1\n"
    "\n"
    "[Last]\n"
    "x=y\n";

TEST(ProfileLookup, MatchesNamesWithoutCaseAndTrimsValues) {
  struct Case { const char* section; const char* key; const char* expected; };
  const Case cases[] = {
      {"CurrentFile", "QuilletFile", "/home/me/cards.qlt"},
      {"CURRENTFILE", "quilletfile", "/home/me/cards.qlt"},
      {"currentfile", "Left", "def"},  // key of another section
      {"Missing", "QuilletFile", "def"},
      {"Window", "Left", "10"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(profileLookup(kSample, c.section, c.key, "def"), c.expected)
        << c.section << "/" << c.key;
  // A pair of quotes around the value is removed.
  EXPECT_EQ(profileLookup("[S]\nk=\"quoted value\"\n", "s", "K", ""), "quoted value");
  EXPECT_EQ(profileLookup("", "S", "k", "fallback"), "fallback");
}

TEST(ProfileUpdate, ReplacesOneValueAndKeepsEverythingElse) {
  // The replaced line keeps the key's spelling from the file, not the caller's, and loses the
  // blanks around the equals sign.
  std::string text = profileUpdate(kSample, "currentfile", "QUILLETFILE", "/tmp/b.qlt");
  EXPECT_EQ(text,
            "; remembered between runs\n[Window]\nLeft=10\n\n[CurrentFile]\n"
            "QuilletFile=/tmp/b.qlt\nOther=1\n\n[Last]\nx=y\n");
}

TEST(ProfileUpdate, AddsMissingKeyAtEndOfItsSectionAndMissingSectionAtEnd) {
  // The new key goes before the blank line that closes the section, so the gap to the next header
  // stays.
  EXPECT_EQ(profileUpdate(kSample, "Window", "Top", "5"),
            "; remembered between runs\n[Window]\nLeft=10\nTop=5\n\n[CurrentFile]\n"
            "QuilletFile = /home/me/cards.qlt \nOther=1\n\n[Last]\nx=y\n");
  // The text's own line ending is taken up: after CRLF lines the separating blank line, header and
  // key end in CRLF too.
  EXPECT_EQ(profileUpdate("[A]\r\nk=1\r\n", "B", "n", "v"), "[A]\r\nk=1\r\n\r\n[B]\r\nn=v\r\n");
  EXPECT_EQ(profileUpdate("", "CurrentFile", "QuilletFile", "x"), "[CurrentFile]\nQuilletFile=x\n");
}

TEST(ProfileUpdate, ValueCannotAddLines) {
  // Line breaks are dropped from the value, so the bracketed word stays inside k's line and never
  // becomes a section header.
  std::string text = profileUpdate("", "S", "k", "a\n[Evil]\r\nb");
  EXPECT_EQ(text, "[S]\nk=a[Evil]b\n");
  EXPECT_EQ(profileLookup(text, "Evil", "b", "none"), "none");
}

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("quillet_profile_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows.
    old_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string old_;
};

TEST_F(ProfileFileTest, BareNameLivesInConfigFolderAndRoundTrips) {
  // A bare name goes under the config folder, while an absolute path is taken as it is.
  EXPECT_EQ(profilePath("QUILLET.INI"), dir_ / "quillet" / "QUILLET.INI");
  EXPECT_EQ(profilePath("/etc/x.ini"), "/etc/x.ini");
  // Reading before the file exists gives the default.
  EXPECT_EQ(readProfileString("QUILLET.INI", "CurrentFile", "QuilletFile", ""), "");

  ASSERT_TRUE(writeProfileString("QUILLET.INI", "CurrentFile", "QuilletFile", "/a/b.qlt"));
  ASSERT_TRUE(writeProfileString("QUILLET.INI", "Other", "k", "v"));
  // Differs from the first write in case alone, so it must replace that value in place; the text
  // below shows one CurrentFile section with its first spelling.
  ASSERT_TRUE(writeProfileString("QUILLET.INI", "currentfile", "quilletfile", "/c/d.qlt"));
  EXPECT_EQ(readProfileString("QUILLET.INI", "CurrentFile", "QuilletFile", ""), "/c/d.qlt");
  EXPECT_EQ(readProfileString("QUILLET.INI", "OTHER", "K", ""), "v");

  std::ifstream in(dir_ / "quillet" / "QUILLET.INI");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[CurrentFile]\nQuilletFile=/c/d.qlt\n\n[Other]\nk=v\n");
  // The write created this folder itself, and it must be open to its owner alone (0700).
  auto perms = std::filesystem::status(dir_ / "quillet").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(ProfileFileTest, LinkedProfileIsWrittenThroughTheLink) {
  std::filesystem::create_directories(dir_ / "quillet");
  std::filesystem::create_directories(dir_ / "dotfiles");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // profile is written.
  std::ofstream(dir_ / "dotfiles" / "quillet.ini") << "; kept\n[CurrentFile]\nQuilletFile=/a.qlt\n";
  std::filesystem::create_symlink(dir_ / "dotfiles" / "quillet.ini", dir_ / "quillet" / "QUILLET.INI");
  ASSERT_TRUE(writeProfileString("QUILLET.INI", "CurrentFile", "QuilletFile", "/b.qlt"));
  // Replacing the profile by renaming a new file over its name would turn the link into a plain
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "quillet" / "QUILLET.INI"));
  std::ifstream in(dir_ / "dotfiles" / "quillet.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "; kept\n[CurrentFile]\nQuilletFile=/b.qlt\n");
}

TEST_F(ProfileFileTest, AProfileLinkOfAnotherUserIsRefusedAndItsFileKept) {
  // Root ignores modes: "another user" is an unprivileged owner set by chown.
  constexpr uid_t kOtherUser = 65534;
  const std::filesystem::path victim = dir_ / "victim.txt", link = dir_ / "quillet" / "QUILLET.INI";
  std::filesystem::create_directories(dir_ / "quillet");
  for (bool linkOfOther : {true, false}) {
    SCOPED_TRACE(linkOfOther ? "a link planted by another user" : "the user's link to another user's file");
    // Removes the link itself, not its target, so both rounds start from fresh files owned by the
    // current user.
    std::filesystem::remove(link);
    std::filesystem::remove(victim);
    std::ofstream(victim) << "victim's text\n";
    std::filesystem::create_symlink(victim, link);
    const std::filesystem::path& given = linkOfOther ? link : victim;
    // lchown changes the link itself where chown would follow it to the victim. Without the
    // privilege to give files away the test is skipped.
    if (::lchown(given.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "files cannot be given away here";
    EXPECT_FALSE(writeProfileString("QUILLET.INI", "CurrentFile", "QuilletFile", "/b.qlt"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(victim);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "victim's text\n");
  }
}

TEST_F(ProfileFileTest, WriteFailsCleanlyWhenFolderCannotBeMade) {
  std::filesystem::create_directories(dir_);
  // A plain file holds the name the config folder needs, so the folder cannot be created and the
  // write must report false.
  std::ofstream(dir_ / "quillet") << "a file in the way";
  EXPECT_FALSE(writeProfileString("QUILLET.INI", "S", "k", "v"));
}

}  // namespace
}  // namespace quillet::runtime
