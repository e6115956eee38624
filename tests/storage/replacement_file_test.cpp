// The whole-file writer: a target holds its old contents or the new ones,
// whatever step fails or wherever the writer is killed; nothing partial is
// left in sight; a link is followed only to the user's own file.
#include "storage/os/replacement_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/os/fault_file_system.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quillet::storage {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;
using testing::writeWholeFile;
using Step = FailingStepFileSystem::Step;

// Root ignores modes: "another user" is an unprivileged owner set by chown.
constexpr uid_t kOtherUser = 65534;

// A file system without unnamed files, as some file systems are.
class NoUnnamedFiles final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::uint16_t createUnnamed(const std::string&, std::uint8_t, std::uint32_t, DosHandle& handle) override {
    handle = kNoHandle;
    return dos::kInvalidFunction;
  }
};

class ReplacementFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // The layer under test: with unnamed files, or with hidden names only.
  DosFileSystem& layer() { return GetParam() ? fileSystem() : named_; }

  std::string target() const { return dir.file("out.csv"); }
  // Every name in the folder but the ones listed.
  std::vector<std::string> others(std::vector<std::string> known = {"out.csv"}) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
    }
    return found;
  }
  std::uint16_t replace(const std::string& bytes, DosFileSystem& through) {
    ReplacementFile file(through);
    std::uint16_t r = file.begin(target());
    if (r == dos::kOk) r = file.write(bytes.substr(0, bytes.size() / 2));
    if (r == dos::kOk) r = file.write(bytes.substr(bytes.size() / 2));
    if (r == dos::kOk) r = file.commit();
    return r;
  }

  testing::ScratchDir dir;
  NoUnnamedFiles named_{fileSystem()};
};

TEST_P(ReplacementFileTest, AFailingStepLeavesTheTargetAsItWasAndNothingBesideIt) {
  const struct {
    Step step;
    std::uint16_t code;
  } cases[] = {
      {Step::kCreate, dos::kDiskFull}, {Step::kCreate, dos::kAccessDenied}, {Step::kWrite, dos::kDiskFull},
      {Step::kWrite, dos::kAccessDenied}, {Step::kCommit, dos::kAccessDenied}, {Step::kLink, dos::kDiskFull},
      {Step::kReplace, dos::kDiskFull}, {Step::kReplace, dos::kSharingViolation},
  };
  const std::string newText(40000, 'n');
  for (const auto& c : cases) {
    for (bool existed : {true, false}) {
      SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " fails with " + std::to_string(c.code) +
                   (existed ? ", target there" : ", no target"));
      fs::remove(target());
      if (existed) writeWholeFile(target(), "old contents\n");
      FailingStepFileSystem failing(layer(), c.step, 1, c.code);
      const std::uint16_t r = replace(newText, failing);
      if (failing.failures() == 0) {  // no such step on this layer (a link without unnamed files)
        EXPECT_EQ(r, dos::kOk);
        continue;
      }
      EXPECT_EQ(r, c.code);
      EXPECT_EQ(fs::exists(target()), existed);
      if (existed) {
        EXPECT_EQ(readWholeFile(target()), "old contents\n");
      }
      EXPECT_EQ(others(), std::vector<std::string>{});
    }
  }
  // And without a fault: the new contents, the old mode, nothing beside.
  writeWholeFile(target(), "old contents\n");
  ASSERT_EQ(::chmod(target().c_str(), 0640), 0);
  ASSERT_EQ(replace(newText, layer()), dos::kOk);
  EXPECT_EQ(readWholeFile(target()), newText);
  struct stat st{};
  ASSERT_EQ(::stat(target().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(others(), std::vector<std::string>{});
}

TEST_P(ReplacementFileTest, AKilledWriterLeavesNothingInSightThatTheNextWriterKeeps) {
  writeWholeFile(target(), "old contents\n");
  // Another writer to the same target, still at work: its file is kept.
  ReplacementFile busy;
  ASSERT_EQ(busy.begin(target(), ReplacementFile::Kind::kNamedForEngine), dos::kOk);
  const std::string busyName = fs::path(busy.temporaryName()).filename().string();
  // A user's file of a similar name is no leftover.
  writeWholeFile(dir.file(".out.csv.quillet-backup1"), "mine");

  const pid_t child = fork();
  if (child == 0) {
    ReplacementFile file(layer());
    if (file.begin(target()) == dos::kOk && file.write(std::string(50000, 'p')) == dos::kOk) ::raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get to write";
  EXPECT_EQ(readWholeFile(target()), "old contents\n");
  const std::vector<std::string> known = {"out.csv", busyName, ".out.csv.quillet-backup1"};
  // An unnamed file dies with its writer; a hidden one stays until the next
  // writer to the target removes it.
  EXPECT_EQ(others(known).size(), GetParam() ? 0u : 1u);

  ASSERT_EQ(replace("new contents\n", layer()), dos::kOk);
  EXPECT_EQ(readWholeFile(target()), "new contents\n");
  EXPECT_EQ(others(known), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(dir.file(busyName)));
  EXPECT_TRUE(fs::exists(dir.file(".out.csv.quillet-backup1")));
  ASSERT_EQ(busy.write("busy\n"), dos::kInvalidHandle);  // named for the engine: it writes, not this
  ASSERT_EQ(busy.commit(), dos::kOk);
  EXPECT_EQ(readWholeFile(target()), "");
}

TEST_P(ReplacementFileTest, ATargetWithTheLongestNameIsReplacedToo) {
  const std::string longest = dir.file(std::string(251, 'n') + ".csv");
  writeWholeFile(longest, "old");
  ReplacementFile file(layer());
  ASSERT_EQ(file.begin(longest), dos::kOk);
  ASSERT_EQ(file.write("new"), dos::kOk);
  ASSERT_EQ(file.commit(), dos::kOk);
  EXPECT_EQ(readWholeFile(longest), "new");
}

INSTANTIATE_TEST_SUITE_P(Layers, ReplacementFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "HiddenName"; });

TEST(ReplaceTarget, ALinkIsFollowedOnlyWhenItAndItsFileAreTheUsers) {
  testing::ScratchDir dir;
  const std::string victim = dir.file("victim.qlt"), link = dir.file("changes.qlt");
  struct Case {
    const char* name;
    bool linkOfOther, fileOfOther, dangling;
    bool replaced;  // else refused
  } cases[] = {
      {"the user's link to the user's file", false, false, false, true},
      {"the user's link to a file not there yet", false, false, true, true},
      {"a link planted by another user", true, false, false, false},
      {"the user's link to another user's file", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(link);
    fs::remove(victim);
    if (!c.dangling) writeWholeFile(victim, "victim's cards");
    fs::create_symlink(victim, link);
    if ((c.linkOfOther && ::lchown(link.c_str(), kOtherUser, kOtherUser) != 0) ||
        (c.fileOfOther && ::lchown(victim.c_str(), kOtherUser, kOtherUser) != 0))
      GTEST_SKIP() << "files cannot be given to another user here";
    std::string error;
    const std::uint16_t r = replaceWholeFile(link, "new", error);
    EXPECT_TRUE(fs::is_symlink(link));  // the link stays in both cases
    if (c.replaced) {
      EXPECT_EQ(r, dos::kOk) << error;
      EXPECT_EQ(readWholeFile(victim), "new");
    } else {
      EXPECT_EQ(r, dos::kAccessDenied);
      EXPECT_NE(error.find(link + ": it is a link"), std::string::npos) << error;
      EXPECT_EQ(readWholeFile(victim), "victim's cards");
    }
  }
  // What is no plain file is never replaced.
  fs::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo"}) {
    std::string error;
    EXPECT_EQ(replaceWholeFile(dir.file(name), "new", error), dos::kAccessDenied);
    EXPECT_NE(error.find("is not a plain file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
}

}  // namespace
}  // namespace quillet::storage
