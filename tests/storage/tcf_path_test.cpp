/*
 * Checks where the default control file is placed and which access rights it and its directory
 * get. The tests point XDG_STATE_HOME or HOME into a scratch directory, call the path functions
 * and read the permission bits back. The ScratchDir is declared before any ScopedEnv, so the
 * environment is restored before the directory is removed.
 */
#include "storage/os/tcf_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using testing::ScratchDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, since setenv may invalidate the pointer from getenv. A variable that
    // was unset leaves old_ without a value, and the destructor unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t modeOf(const std::string& path) {
  struct stat st;
  // lstat describes a link itself, not its target. A missing path gives 0, which matches none of
  // the modes expected below.
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(TcfPathTest, LivesInTheUsersStateDirectoryOwnerOnly) {
  ScratchDir dir;
  const std::string state = dir.file("state");
  ScopedEnv xdg("XDG_STATE_HOME", state.c_str());
  EXPECT_EQ(defaultTcfPlace().path, state + "/quillet/kestrove.tcf");
  EXPECT_EQ(modeOf(state + "/quillet"), 0700u);

  // The second call now meets a directory that already exists with mode 0777, so tightening is
  // tested apart from creation.
  ASSERT_EQ(chmod((state + "/quillet").c_str(), 0777), 0);
  EXPECT_EQ(defaultTcfPlace().path, state + "/quillet/kestrove.tcf");
  EXPECT_EQ(modeOf(state + "/quillet"), 0700u) << "others lose their access";
}

TEST(TcfPathTest, FallsBackToHomeWhenStateHomeIsUnsetOrRelative) {
  ScratchDir dir;
  ScopedEnv home("HOME", dir.path().c_str());
  // The cast gives both list elements one type; nullptr and a string literal alone would not
  // deduce to one.
  for (const char* state : {static_cast<const char*>(nullptr), "relative/state"}) {
    ScopedEnv xdg("XDG_STATE_HOME", state);
    EXPECT_EQ(defaultTcfPlace().path, dir.path() + "/.local/state/quillet/kestrove.tcf");
  }
  EXPECT_EQ(modeOf(dir.path() + "/.local/state"), 0700u);
}

TEST(TcfPathTest, RefusesADirectoryThatIsNotTheUsersOwn) {
  ScratchDir dir;
  const std::string elsewhere = dir.file("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
  // The link's target exists, so the refusal cannot come from a missing directory.
  ASSERT_EQ(symlink(elsewhere.c_str(), dir.file("quillet").c_str()), 0);
  ScopedEnv xdg("XDG_STATE_HOME", dir.path().c_str());
  const TcfPlace place = defaultTcfPlace();
  EXPECT_EQ(place.path, "") << "a link may lead anywhere";
  EXPECT_EQ(place.error, 5);
  EXPECT_NE(place.refusal.find("is a symbolic link"), std::string::npos) << place.refusal;
}

TEST(TcfPathTest, ControlFileIsKeptOwnerOnly) {
  ScratchDir dir;
  const std::string made = dir.file("new.tcf"), open = dir.file("open.tcf");
  keepControlFilePrivate(made);
  EXPECT_EQ(modeOf(made), 0600u) << "made empty, owner-only";
  testing::writeWholeFile(open, "");
  // The umask may have narrowed the mode at creation; chmod sets 0666 exactly.
  ASSERT_EQ(chmod(open.c_str(), 0666), 0);
  keepControlFilePrivate(open);
  EXPECT_EQ(modeOf(open), 0600u);
}

}  // namespace
}  // namespace quillet::storage
