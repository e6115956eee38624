/*
 * Tests the layers that simulate a full disk, a power cut and a lossy write cache, and uses them
 * to check the commit order of updates made through DiskFile. A layer wraps the real file system
 * and counts writes, and the number given to it selects the write at which the fault strikes. It
 * is either called directly or installed with setFileSystem so that DiskFile runs through it, and
 * must then be uninstalled again. Power cuts end the process, so they run apart from the test,
 * which afterwards inspects the file left on disk.
 */
#include "storage/os/fault_file_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "storage/os/disk_file.h"
#include "tests/storage/support/crash_run.h"
#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using testing::readWholeFile;
using testing::ScratchDir;

constexpr std::uint8_t kMode = open_mode::kReadWrite | open_mode::kDenyWrite;

class FaultTest : public ::testing::Test {
 protected:
  DosHandle createFile(DosFileSystem& fs) {
    DosHandle h = kNoHandle;
    EXPECT_EQ(fs.create(path, kMode, h), 0);
    return h;
  }
  // A short write still answers 0, so the returned count is the one sign that the disk was full.
  static std::size_t write(DosFileSystem& fs, DosHandle h, std::uint64_t at, const std::string& bytes) {
    std::size_t done = 0;
    EXPECT_EQ(fs.writeAt(h, at, bytes.data(), bytes.size(), done), 0);
    return done;
  }

  DosFileSystem& posix = fileSystem();
  ScratchDir dir;
  std::string path = dir.file("crash.ksf");
};

TEST_F(FaultTest, FullDiskCutsTheNthWriteShort) {
  for (bool staysFull : {true, false}) {
    SCOPED_TRACE(staysFull);
    FullDiskFileSystem fs(posix, 2, staysFull);
    const DosHandle h = createFile(fs);
    EXPECT_EQ(write(fs, h, 0, std::string(600, 'a')), 600u);
    EXPECT_EQ(write(fs, h, 0, std::string(1024, 'b')), 512u) << "half, in whole blocks";
    // With staysFull the third write gets nothing; otherwise the disk has recovered and takes the
    // 100 bytes.
    EXPECT_EQ(write(fs, h, 0, std::string(100, 'c')), staysFull ? 0u : 100u);
    EXPECT_EQ(fs.writes(), 3u);
    EXPECT_EQ(fs.close(h), 0);
    // create keeps an existing file, so the second round needs the first one's file gone to start
    // empty.
    EXPECT_EQ(fs.remove(path), 0);
  }
}

TEST_F(FaultTest, FullDiskLatchesFiveInTheDiskFile) {
  FullDiskFileSystem fs(posix, 1, true);
  DosFileSystem* before = setFileSystem(&fs);
  DiskFile disk;
  disk.handle = createFile(fs);
  const std::string page(256, 'p');
  writeBlocks(disk, 0, 256, reinterpret_cast<const std::uint8_t*>(page.data()));
  // The layer reports a short write with code 0; it is DiskFile that turns the missing bytes into
  // this error.
  EXPECT_EQ(disk.writeError, dos::kAccessDenied);
  EXPECT_EQ(fs.close(disk.handle), 0);
  // fs is a local object, so leaving it installed would have later calls use a destroyed layer.
  setFileSystem(before);
}

TEST_F(FaultTest, PowerCutEndsTheProcessBeforeTheNthWrite) {
  EXPECT_EXIT(
      {
        PowerCutFileSystem fs(posix, 3);
        const DosHandle h = createFile(fs);
        write(fs, h, 0, "one ");
        write(fs, h, 4, "two ");
        write(fs, h, 8, "three");
      },
      ::testing::ExitedWithCode(kPowerCutExitStatus), "");
  // The third write leaves no trace, not even a part: 4 + 4 bytes are there and "three" is
  // missing.
  EXPECT_EQ(readWholeFile(path), "one two ");
}

// The file holds a committed 1024 bytes of 'c'; then three writes are held:
// 'x' over blocks 0-1, 'y' over block 3, 'z' appended (blocks 4-5); the
// fourth write cuts the power.
std::string settleAfterPowerCut(DosFileSystem& posix, const std::string& path, std::uint64_t seed) {
  // The file survives from one call to the next, so the child first cuts it to 0 and commits a
  // fresh baseline; otherwise remains of an earlier seed could pass for this one's result.
  EXPECT_EXIT(
      {
        WriteCacheFileSystem fs(posix, 4, seed);
        DosHandle h = kNoHandle;
        (void)fs.create(path, kMode, h);
        std::size_t done;
        const std::string committed(1024, 'c');
        (void)fs.setLength(h, 0);
        (void)fs.writeAt(h, 0, committed.data(), committed.size(), done);
        (void)fs.commit(h);
        (void)fs.writeAt(h, 0, std::string(512, 'x').data(), 512, done);
        (void)fs.writeAt(h, 768, std::string(256, 'y').data(), 256, done);
        (void)fs.writeAt(h, 1024, std::string(512, 'z').data(), 512, done);
        (void)fs.close(h);  // a closed file still holds its writes
        DosHandle again = kNoHandle;
        (void)fs.open(path, kMode, again);
        (void)fs.writeAt(again, 0, "never", 5, done);
      },
      ::testing::ExitedWithCode(kPowerCutExitStatus), "");
  return readWholeFile(path);
}

TEST_F(FaultTest, WriteCacheKeepsCommittedDataAndSettlesHeldWritesBySeed) {
  std::set<std::string> outcomes;
  for (std::uint64_t seed = 0; seed < 24; ++seed) {
    SCOPED_TRACE(seed);
    const std::string file = settleAfterPowerCut(posix, path, seed);
    ASSERT_GE(file.size(), 1024u);
    const std::string first = file.substr(0, 512), fourth = file.substr(768, 256);
    // A held write of two blocks may land in part, and then its front block is the new one: 256
    // bytes of 'x' followed by 256 old 'c'.
    const bool torn = first == std::string(256, 'x') + std::string(256, 'c');
    EXPECT_TRUE(first == std::string(512, 'x') || first == std::string(512, 'c') || torn);
    // No held write touches block 2, so it must keep its committed content whatever the seed.
    EXPECT_EQ(file.substr(512, 256), std::string(256, 'c'));
    EXPECT_TRUE(fourth == std::string(256, 'y') || fourth == std::string(256, 'c'));
    const std::string tail = file.substr(1024);
    EXPECT_TRUE(tail.empty() || tail == std::string(256, 'z') || tail == std::string(512, 'z')) << tail.size();
    EXPECT_EQ(file.find("never"), std::string::npos);
    outcomes.insert(file);
    if (seed < 3) {
      EXPECT_EQ(settleAfterPowerCut(posix, path, seed), file) << "a seed replays";
    }
  }
  // The checks above admit 3 * 2 * 3 = 18 different files: three states of the first two blocks,
  // two of the fourth and three tails. Too few among 24 seeds would mean the seed hardly matters.
  EXPECT_GE(outcomes.size(), 6u) << "seeds choose different fates";
}

TEST_F(FaultTest, WriteCacheWithoutCutBehavesLikeTheDisk) {
  // A cut position of 0 never strikes. The read comes before the commit, so the layer has to show
  // its own writes straight away.
  WriteCacheFileSystem fs(posix, 0, 1);
  const DosHandle h = createFile(fs);
  EXPECT_EQ(write(fs, h, 0, "abcd"), 4u);
  char back[4];
  std::size_t done = 0;
  EXPECT_EQ(fs.readAt(h, 0, back, 4, done), 0);
  EXPECT_EQ(std::string(back, done), "abcd");
  EXPECT_EQ(fs.commit(h), 0);
  EXPECT_EQ(fs.close(h), 0);
  EXPECT_EQ(readWholeFile(path), "abcd");
}

// A two-phase update through DiskFile: the new data goes behind the old,
// is committed, and only then the first block points at it; one more write
// follows before the last commit, so the power can also fail while the
// pointer is held in the write cache. Whatever write the power fails at, and
// whatever the cache loses, a first block that points at the new data
// finds it complete.
TEST_F(FaultTest, CrashLoopKeepsCommitOrder) {
  testing::writeWholeFile(path, std::string(256, 'o') + std::string(512, 'o'));
  const std::string original = readWholeFile(path);
  // Opens through fileSystem() rather than posix, so that a layer installed around the update sees
  // its writes.
  auto update = [&] {
    DiskFile disk;
    if (fileSystem().open(path, kMode, disk.handle) != 0) _exit(1);
    const std::string fresh(512, 'n'), pointer(256, 'p');
    // The new data fills 256 to 767 in two writes and must be committed before the pointer in
    // block 0 is written; without that commit the cache could keep the pointer and lose the data.
    writeBlocks(disk, 256, 256, reinterpret_cast<const std::uint8_t*>(fresh.data()));
    writeBlocks(disk, 512, 256, reinterpret_cast<const std::uint8_t*>(fresh.data()));
    commitToDisk(disk);
    writeBlocks(disk, 0, 256, reinterpret_cast<const std::uint8_t*>(pointer.data()));
    writeBlocks(disk, 768, 256, reinterpret_cast<const std::uint8_t*>(pointer.data()));
    commitToDisk(disk);
  };
  const std::uint64_t writes = testing::countWrites(update);
  ASSERT_EQ(writes, 4u);
  bool pointerLandedInACrash = false;
  // Runs one step past the last write: cuts 1 to 4 strike, while 5 lets the update finish and
  // checks the complete result.
  for (std::uint64_t cut = 1; cut <= writes + 1; ++cut) {
    // The empty optional stands for a run without a seed and appears as seed 0 in the trace.
    for (std::optional<std::uint64_t> seed : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(1),
                                              std::optional<std::uint64_t>(2), std::optional<std::uint64_t>(3)}) {
      SCOPED_TRACE(::testing::Message() << "cut at " << cut << " seed " << seed.value_or(0));
      testing::writeWholeFile(path, original);
      EXPECT_EQ(testing::runUntilPowerCut(update, cut, seed), cut <= writes);
      const std::string file = readWholeFile(path);
      ASSERT_GE(file.size(), 768u);
      // The rule holds in one direction: a pointer in place demands complete new data, while an
      // old first block says nothing about what lies behind it.
      if (file[0] == 'p') {
        EXPECT_EQ(file.substr(256, 512), std::string(512, 'n'));
        // Without this flag the loop would also pass if the pointer never landed in a crash, and
        // the order would go untested. Cut 4 makes it possible, as the pointer is then written but
        // not yet committed.
        if (cut <= writes) pointerLandedInACrash = true;
      }
      if (cut > writes) {
        EXPECT_EQ(file, std::string(256, 'p') + std::string(512, 'n') + std::string(256, 'p'));
      }
    }
  }
  EXPECT_TRUE(pointerLandedInACrash) << "some seed lets the held pointer reach the file";
}

TEST(FaultPlanTest, ParsesCommandLineForms) {
  struct Case {
    const char* text;
    bool ok;
    FaultPlan::Kind kind;
    std::uint64_t at, seed;
  };
  using K = FaultPlan::Kind;
  // write-cache needs both a position and a seed, the other kinds take a position alone. A refused
  // text must leave the plan at its defaults, which the zeros in those rows check.
  const Case cases[] = {
      {"full-disk:7", true, K::kFullDisk, 7, 0},      {"full-disk-once:2", true, K::kFullDiskOnce, 2, 0},
      {"power-cut:12", true, K::kPowerCut, 12, 0},    {"write-cache:3:99", true, K::kWriteCache, 3, 99},
      {"write-cache:3", false, K::kNone, 0, 0},       {"power-cut:3:1", false, K::kNone, 0, 0},
      {"power-cut:", false, K::kNone, 0, 0},          {"power-cut:x", false, K::kNone, 0, 0},
      {"melt-down:1", false, K::kNone, 0, 0},         {"power-cut", false, K::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan;
    ASSERT_EQ(parseFaultPlan(c.text, plan), c.ok);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.at, c.at);
    EXPECT_EQ(plan.seed, c.seed);
  }
}

TEST_F(FaultTest, InstalledPlanWrapsTheProcessLayer) {
  // An empty plan installs nothing and returns null; a plan with position 0 installs a layer that
  // counts writes but never cuts.
  EXPECT_EQ(installFaultPlan({}), nullptr);
  ForwardingFileSystem* layer = installFaultPlan({FaultPlan::Kind::kPowerCut, 0, 0});
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(&fileSystem(), layer);
  DiskFile disk;
  disk.handle = createFile(fileSystem());
  const std::string block(64, 'q');
  writeBlocks(disk, 0, 64, reinterpret_cast<const std::uint8_t*>(block.data()));
  writeBlocks(disk, 64, 64, reinterpret_cast<const std::uint8_t*>(block.data()));
  EXPECT_EQ(layer->writes(), 2u) << "a dry run counts the write points";
  EXPECT_EQ(fileSystem().close(disk.handle), 0);
  // Null brings back the real file system, so that later tests in this process do not run through
  // the counting layer.
  setFileSystem(nullptr);
  EXPECT_EQ(&fileSystem(), &posix);
}

}  // namespace
}  // namespace quillet::storage
