// New files and the control file at the start of their life: a first flush
// or a commit cut off at any write, with or without the write cache lost,
// leaves a file that opens empty (or with its new records) and checks
// clean, and never blocks a later commit; a control file too short for a
// header is rebuilt, and one that is no regular file is refused at once.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/support/ksftool_input.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

constexpr int kPowerCut = 75;

struct NewFiles {
  std::vector<std::string> files;
  std::string tcf;
  std::string input;
};

NewFiles newFiles(const Scratch& dir, int count) {
  NewFiles n;
  n.tcf = dir.file("control.tcf");
  for (int f = 0; f < count; ++f) {
    n.files.push_back(dir.file("new" + std::to_string(f) + ".ksf"));
    n.input += "file " + std::to_string(f) + "\n";
    for (int i = 0; i < 30; ++i)
      n.input += putLine("f" + std::to_string(f) + "k" + std::to_string(i), std::string(50, 'a' + i % 26));
  }
  return n;
}

std::vector<std::string> applyArgs(const NewFiles& n, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"apply", "--tcf", n.tcf};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), n.files.begin(), n.files.end());
  return args;
}

void removeAll(const NewFiles& n) {
  for (const std::string& f : n.files) std::filesystem::remove(f);
  std::filesystem::remove(n.tcf);
}

std::vector<std::string> dumps(const NewFiles& n) {
  std::vector<std::string> out;
  for (const std::string& f : n.files) out.push_back(dumpInProcess(f));
  return out;
}

void expectChecksClean(const std::vector<std::string>& files, const std::string& where) {
  for (const std::string& f : files) {
    const RunResult check = ksftool({"check", f});
    EXPECT_EQ(check.status, 0) << where << ": " << check.out << check.err;
  }
}

// Empty everywhere, or the new records everywhere.
void expectEmptyOrNew(const NewFiles& n, const std::vector<std::string>& newDump, const std::string& where) {
  const std::vector<std::string> now = dumps(n);
  const std::vector<std::string> empty(n.files.size(), "");
  EXPECT_TRUE(now == empty || now == newDump) << where << ": neither empty nor new everywhere";
}

std::uintmax_t length(const std::string& path) { return std::filesystem::file_size(path); }

// Bytes 6..13 of the header, log start and log end, differ.
bool namesPendingLog(const std::string& path) {
  const std::string bytes = readFile(path);
  return bytes.size() >= 14 && bytes.compare(6, 4, bytes, 10, 4) != 0;
}

// Cut at every write of the first flush of new files (and, with several,
// of a new control file), then a reader, `check`, a writer's reopen and a
// later commit: the new files open empty or new and never block.
void cutEveryWriteOfAFirstFlush(int fileCount, const std::vector<std::string>& dropSeed) {
  Scratch dir;
  const NewFiles n = newFiles(dir, fileCount);
  ASSERT_EQ(ksftool(applyArgs(n, {}), n.input).status, 0);
  const std::vector<std::string> newDump = dumps(n);
  for (int cut = 1;; ++cut) {
    removeAll(n);
    std::vector<std::string> extra{"--crash-after-writes", std::to_string(cut)};
    if (!dropSeed.empty()) extra.insert(extra.end(), {"--drop-unsynced", dropSeed[0]});
    const RunResult r = ksftool(applyArgs(n, extra), n.input);
    const std::string where = "cut at write " + std::to_string(cut) + (dropSeed.empty() ? "" : ", cache lost");
    if (r.status == 0) {
      EXPECT_EQ(dumps(n), newDump) << where;
      break;
    }
    ASSERT_EQ(r.status, kPowerCut) << where << ": " << r.err;
    expectEmptyOrNew(n, newDump, where + ", reader");
    expectChecksClean(n.files, where + ", before recovery");
    const RunResult reopened = ksftool(applyArgs(n, {}), "");
    EXPECT_EQ(reopened.status, 0) << where << ": " << reopened.err;
    expectEmptyOrNew(n, newDump, where + ", writer");
    for (const std::string& f : n.files) {
      if (dumpInProcess(f).empty()) {
        EXPECT_EQ(length(f), 0u) << where << ": " << f << " not cut back";
      }
    }
    expectChecksClean(n.files, where + ", after recovery");
    const RunResult again = ksftool(applyArgs(n, {}), n.input);
    EXPECT_EQ(again.status, 0) << where << ", commit again: " << again.err;
    EXPECT_EQ(dumps(n), newDump) << where << ", commit again";
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(KsftoolNewFileTest, PowerCutAtEveryWriteOfAFirstFlushLeavesAnEmptyOrTheNewFile) {
  cutEveryWriteOfAFirstFlush(1, {});
  for (const char* seed : {"1", "2", "3", "4"}) cutEveryWriteOfAFirstFlush(1, {seed});
}

TEST(KsftoolNewFileTest, PowerCutAtEveryWriteOfACommitOfNewFilesLeavesThemEmptyOrNew) {
  cutEveryWriteOfAFirstFlush(2, {});
  for (const char* seed : {"1", "2", "3", "4"}) cutEveryWriteOfAFirstFlush(2, {seed});
}

// A failed write anywhere in a commit of new files: reported, and each new
// file holds no bytes again, or a log its recovery drops; after a writer's
// reopen every one is back at 0 bytes.
TEST(KsftoolNewFileTest, FailedCommitOfNewFilesCutsThemBackToNothing) {
  Scratch dir;
  const NewFiles n = newFiles(dir, 2);
  ASSERT_EQ(ksftool(applyArgs(n, {}), n.input).status, 0);
  const std::vector<std::string> newDump = dumps(n);
  int writes = 0;  // positioned writes of the whole run: the last cut that happens
  for (removeAll(n); ksftool(applyArgs(n, {"--crash-after-writes", std::to_string(writes + 1)}), n.input).status ==
                     kPowerCut;
       removeAll(n))
    ++writes;
  ASSERT_GT(writes, 0);
  for (int at = 1; at <= writes; ++at) {
    removeAll(n);
    const RunResult r = ksftool(applyArgs(n, {"--fail-write", std::to_string(at)}), n.input);
    const std::string where = "failed write " + std::to_string(at);
    if (r.status == 0) {  // past the commit point: not reported, completed
      EXPECT_EQ(dumps(n), newDump) << where;
      continue;
    }
    ASSERT_EQ(r.status, 1) << where << ": " << r.err;
    for (const std::string& f : n.files) {
      EXPECT_EQ(dumpInProcess(f), "") << where;
      EXPECT_TRUE(length(f) == 0 || namesPendingLog(f)) << where << ": " << f << " kept " << length(f) << " bytes";
    }
    expectChecksClean(n.files, where);
    EXPECT_EQ(ksftool(applyArgs(n, {}), "").status, 0) << where;
    for (const std::string& f : n.files) EXPECT_EQ(length(f), 0u) << where << ": " << f;
    if (::testing::Test::HasFailure()) break;
  }
}

// The empty header as a new file's first flush writes it, before any page.
std::string emptyHeader() {
  std::string h(512, '\0');
  h[5] = 0x02;  // size 512
  h.replace(0x0E, 4, "kEsT");
  h.replace(0x1C, 4, "\xFF\xFF\xFF\xFF");
  return h;
}

// A control file of 1 to 511 bytes, whatever they are, holds no
// transaction: the next commit rebuilds it and goes through. One of a
// header's length that is damaged is refused, naming it.
TEST(KsftoolNewFileTest, ControlFileTooShortForAHeaderIsRebuiltByTheNextCommit) {
  struct Case {
    std::string what;
    std::string bytes;
  };
  std::string olderEmpty = emptyHeader();
  olderEmpty.replace(0x1C, 4, std::string(4, '\0'));
  const std::vector<Case> cases = {
      {"torn empty header, 256 bytes", emptyHeader().substr(0, 256)},
      {"torn older empty header, 256 bytes", olderEmpty.substr(0, 256)},
      {"one zero byte", std::string(1, '\0')},
      {"100 zero bytes", std::string(100, '\0')},
      {"300 bytes of x", std::string(300, 'x')},
      {"511 bytes of noise", noise(511, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    const NewFiles n = newFiles(dir, 2);
    ASSERT_EQ(ksftool(applyArgs(n, {}), n.input).status, 0);
    const std::vector<std::string> before = dumps(n);
    writeFile(n.tcf, c.bytes);
    const std::string more = "file 0\n" + putLine("again0", "x") + "file 1\n" + putLine("again1", "y");
    const RunResult r = ksftool(applyArgs(n, {}), more);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> after = dumps(n);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0].find(hexOf("again0")), std::string::npos);
    EXPECT_NE(after[1].find(hexOf("again1")), std::string::npos);
    expectChecksClean({n.tcf}, "control file");
  }
  Scratch dir;
  const NewFiles n = newFiles(dir, 2);
  writeFile(n.tcf, noise(2048, 5));
  const RunResult r = ksftool(applyArgs(n, {}), n.input);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the control file " + n.tcf + " is damaged"), std::string::npos) << r.err;
  EXPECT_EQ(dumps(n), std::vector<std::string>(2, ""));
}

// A FIFO (which an open without O_NONBLOCK waits on for ever) or a folder
// in the control file's place: the commit fails at once, naming it.
TEST(KsftoolNewFileTest, ControlFileThatIsNoRegularFileIsRefusedAtOnce) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "folder");
    Scratch dir;
    const NewFiles n = newFiles(dir, 2);
    ASSERT_EQ(fifo ? ::mkfifo(n.tcf.c_str(), 0600) : ::mkdir(n.tcf.c_str(), 0700), 0);
    RunningTool tool(applyArgs(n, {}), n.input);
    // Long enough for any answer; a blocked open never gives one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tool.running() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (tool.running()) {
      tool.kill();
      ADD_FAILURE() << "the commit blocked on the control file";
      continue;
    }
    const RunResult r = tool.wait();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the control file " + n.tcf + " is not a regular file"), std::string::npos) << r.err;
    EXPECT_EQ(dumps(n), std::vector<std::string>(2, ""));
  }
}

}  // namespace
}  // namespace quillet::tools_test
