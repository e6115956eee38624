// A ksftool process cut off at every positioned write of a flush or of a
// multi-file commit, or meeting a failed write there, leaves every file in
// its old or its new state, and all files of one commit in the same one:
// a reader sees one of them before recovery, and a writer recovers to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/support/ksftool_input.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

constexpr int kPowerCut = 75;

// Records enough to fill several pages of the file numbered `f` (a
// commit over several files needs fewer to touch several pages in all).
std::string oldOps(int f, int count) {
  std::string ops;
  for (int i = 0; i < count; ++i)
    ops += putLine("f" + std::to_string(f) + "-k" + std::to_string(100 + i), std::string(60, 'a' + i % 26));
  return ops;
}

// Inserts, replacements and deletions spread over those pages.
std::string newOps(int f) {
  std::string ops;
  const std::string p = "f" + std::to_string(f) + "-k";
  for (int i = 0; i < 14; ++i) ops += putLine(p + std::to_string(100 + 3 * i) + "x", std::string(40, 'n'));
  for (int i = 0; i < 4; ++i) ops += putLine(p + std::to_string(101 + 9 * i), "replaced");
  for (int i = 0; i < 4; ++i) ops += delLine(p + std::to_string(105 + 9 * i));
  return ops;
}

// Records across the whole size range, the largest ones each alone in a
// page; a commit over several files takes every other size.
std::string sizedOps(int f, int fileCount) {
  const std::string p = "f" + std::to_string(f) + "-";
  std::string ops;
  const int sizes[] = {0, 30, 250, 1200, 3800, 7000, 10500, 14000, 15060};
  for (int i = 0; i < 9; i += fileCount == 1 ? 1 : 2)
    ops += putLine(p + "s" + std::to_string(i), noise(sizes[i], 10 * f + i));
  for (int j = 0; j < 3; ++j) ops += putLine(p + "b" + std::to_string(j), noise(14000, 50 + j));
  return ops;
}

// Deletions that empty pages (shrinking their regions), records growing and
// shrinking so that their pages move to other regions, and a new record.
std::string freeingOps(int f) {
  const std::string p = "f" + std::to_string(f) + "-";
  std::string ops;
  for (const char* key : {"b0", "b2", "s8"}) ops += delLine(p + key);
  ops += putLine(p + "s2", noise(9000, 7));
  ops += putLine(p + "s6", noise(40, 8));
  ops += putLine(p + "n", noise(5000, 9));
  return ops;
}

struct Workload {
  std::string (*oldOps)(int file, int fileCount);
  std::string (*newOps)(int file);
};

std::string smallOps(int f, int fileCount) { return oldOps(f, fileCount == 1 ? 80 : 45); }

// Small records over several pages; records over the size range whose
// pages are freed and moved.
constexpr Workload kSmallRecords{smallOps, newOps};
constexpr Workload kFreedPages{sizedOps, freeingOps};

struct Commit {
  std::vector<std::string> files;
  std::string tcf;
  std::string oldInput, newInput;
  std::vector<std::string> baseBytes;  // files, then the TCF
  std::vector<std::string> oldDump, newDump;
};

std::string dump(const std::string& file) { return dumpInProcess(file); }

std::vector<std::string> applyArgs(const Commit& c, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"apply", "--tcf", c.tcf};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), c.files.begin(), c.files.end());
  return args;
}

void restore(const Commit& c) {
  for (std::size_t i = 0; i < c.files.size(); ++i) writeFile(c.files[i], c.baseBytes[i]);
  writeFile(c.tcf, c.baseBytes.back());
}

// Builds the old state on disk and learns the dumps of both states.
Commit prepare(const Scratch& dir, int fileCount, const Workload& work) {
  Commit c;
  c.tcf = dir.file("control.tcf");
  for (int f = 0; f < fileCount; ++f) {
    c.files.push_back(dir.file("data" + std::to_string(f) + ".ksf"));
    c.oldInput += "file " + std::to_string(f) + "\n" + work.oldOps(f, fileCount);
    c.newInput += "file " + std::to_string(f) + "\n" + work.newOps(f);
  }
  EXPECT_EQ(ksftool(applyArgs(c, {}), c.oldInput).status, 0);
  for (const std::string& f : c.files) c.baseBytes.push_back(readFile(f));
  c.baseBytes.push_back(readFile(c.tcf));
  for (const std::string& f : c.files) c.oldDump.push_back(dump(f));
  EXPECT_EQ(ksftool(applyArgs(c, {}), c.newInput).status, 0);
  for (const std::string& f : c.files) c.newDump.push_back(dump(f));
  restore(c);
  return c;
}

// Every file old, or every file new.
void expectOneState(const Commit& c, const std::string& where) {
  std::vector<std::string> now;
  for (const std::string& f : c.files) now.push_back(dump(f));
  EXPECT_TRUE(now == c.oldDump || now == c.newDump) << where << ": a mix of old and new states";
}

void expectSound(const Commit& c, const std::string& where) {
  for (const std::string& f : c.files) {
    const RunResult check = ksftool({"check", f});
    EXPECT_EQ(check.status, 0) << where << ": " << check.out << check.err;
  }
}

// Opens every file for writing with no changes: recovery on disk.
void recoverByWriter(const Commit& c, const std::string& where) {
  const RunResult r = ksftool(applyArgs(c, {}), "");
  EXPECT_EQ(r.status, 0) << where << ": " << r.err;
}

void crashAtEveryWrite(int fileCount, const std::vector<std::string>& dropSeed,
                       const Workload& work = kSmallRecords) {
  Scratch dir;
  const Commit c = prepare(dir, fileCount, work);
  for (int n = 1;; ++n) {
    restore(c);
    std::vector<std::string> extra{"--crash-after-writes", std::to_string(n)};
    if (!dropSeed.empty()) extra.insert(extra.end(), {"--drop-unsynced", dropSeed[0]});
    const RunResult r = ksftool(applyArgs(c, extra), c.newInput);
    const std::string where = "crash at write " + std::to_string(n);
    if (r.status == 0) {  // fewer writes than n: the run completed
      expectOneState(c, where);
      for (std::size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(dump(c.files[i]), c.newDump[i]);
      break;
    }
    ASSERT_EQ(r.status, kPowerCut) << where << ": " << r.err;
    expectOneState(c, where + ", read-only recovery");
    recoverByWriter(c, where);
    expectOneState(c, where + ", recovery by a writer");
    expectSound(c, where);
    if (::testing::Test::HasFailure()) break;
  }
}

// The positioned writes of one clean run, found by cutting the power
// (a cut beyond the last write never happens).
int writeCount(const Commit& c) {
  int low = 0, high = 1;  // low writes happen for sure; high unknown
  auto cutHappens = [&](int n) {
    restore(c);
    return ksftool(applyArgs(c, {"--crash-after-writes", std::to_string(n)}), c.newInput).status == kPowerCut;
  };
  while (cutHappens(high)) {
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (cutHappens(mid) ? low : high) = mid;
  }
  return low;
}

void failAtEveryWrite(int fileCount, const Workload& work = kSmallRecords) {
  Scratch dir;
  const Commit c = prepare(dir, fileCount, work);
  const int writes = writeCount(c);
  ASSERT_GT(writes, 0);
  for (int n = 1; n <= writes; ++n) {
    restore(c);
    const RunResult r = ksftool(applyArgs(c, {"--fail-write", std::to_string(n)}), c.newInput);
    const std::string where = "failed write " + std::to_string(n);
    if (r.status == 0) {
      // Not reported: the new state stands or is completed by the next opener.
      expectOneState(c, where);
      for (std::size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(dump(c.files[i]), c.newDump[i]) << where;
    } else {
      EXPECT_EQ(r.status, 1) << where;
      EXPECT_NE(r.err.find("error 5 (Access Denied): disk full"), std::string::npos) << where << ": " << r.err;
      for (std::size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(dump(c.files[i]), c.oldDump[i]) << where << ", reader";
      recoverByWriter(c, where);
      for (std::size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(dump(c.files[i]), c.oldDump[i]) << where;
    }
    expectSound(c, where);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(KsftoolCrashTest, PowerCutAtEveryWriteOfAFlushLeavesOldOrNewState) {
  crashAtEveryWrite(1, {});
  crashAtEveryWrite(1, {"7"});
}

TEST(KsftoolCrashTest, PowerCutAtEveryWriteOfATwoFileCommitLeavesOneStateForAll) {
  crashAtEveryWrite(2, {});
  crashAtEveryWrite(2, {"11"});
}

TEST(KsftoolCrashTest, PowerCutAtEveryWriteOfAThreeFileCommitLeavesOneStateForAll) {
  crashAtEveryWrite(3, {});
  crashAtEveryWrite(3, {"5"});
}

TEST(KsftoolCrashTest, FailedWriteAtEveryPointIsReportedWithOldStateOrCompletesNewState) {
  failAtEveryWrite(1);
  failAtEveryWrite(2);
}

TEST(KsftoolCrashTest, PowerCutAtEveryWriteOfAFlushThatFreesAndMovesPages) {
  crashAtEveryWrite(1, {}, kFreedPages);
  crashAtEveryWrite(1, {"3"}, kFreedPages);
}

TEST(KsftoolCrashTest, PowerCutAtEveryWriteOfATwoFileCommitThatFreesAndMovesPages) {
  crashAtEveryWrite(2, {}, kFreedPages);
  crashAtEveryWrite(2, {"13"}, kFreedPages);
}

TEST(KsftoolCrashTest, FailedWriteAtEveryPointOfCommitsThatFreeAndMovePages) {
  failAtEveryWrite(1, kFreedPages);
  failAtEveryWrite(2, kFreedPages);
}

}  // namespace
}  // namespace quillet::tools_test
