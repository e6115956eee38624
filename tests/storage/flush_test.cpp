#include "storage/commit/flush.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "storage/endian.h"
#include "storage/os/disk_file.h"
#include "storage/os/fault_file_system.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tests/storage/support/crash_run.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

using testing::kCreateDenyWrite;
using testing::kReader;
using testing::OpenFile;
using testing::readWholeFile;
using testing::ScratchDir;

// Counts positioned writes for as long as it is installed.
class WriteCounter {
 public:
  WriteCounter() : layer_(fileSystem()) { setFileSystem(&layer_); }
  ~WriteCounter() { setFileSystem(nullptr); }
  std::uint64_t writes() const { return layer_.writes(); }

 private:
  ForwardingFileSystem layer_;
};

FileHeader headerOnDisk(const std::string& path) {
  FileHeader h;
  const std::string bytes = readWholeFile(path);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kHeaderSize), h.bytes.begin());
  return h;
}

class FlushTest : public ::testing::Test {
 protected:
  // A file with records k00..k59 on disk, flushed.
  void makeFile() {
    OpenFile f;
    ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
    for (int i = 0; i < 60; ++i) testing::put(*f, "k" + std::to_string(10 + i), std::string(70, 'o'));
    ASSERT_EQ(flush(*f), 0);
  }

  ScratchDir dir_;
  std::string path_ = dir_.file("cards.ksf");
};

TEST_F(FlushTest, FirstFlushOfANewFileWritesRootHomeAndLogsOnlyTheHeader) {
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  (void)getRoot(*f);  // creates the tree with its empty-key record
  ASSERT_EQ(flush(*f), 0);
  EXPECT_FALSE(f->log.modified);
  // The log of the header stays named until the file is closed.
  const FileHeader open = headerOnDisk(path_);
  EXPECT_EQ(open.logStart(), 768u);
  EXPECT_EQ(open.logEnd(), 1280u);
  f.close();
  const FileHeader h = headerOnDisk(path_);
  EXPECT_EQ(readWholeFile(path_).size(), 1280u);
  EXPECT_EQ(h.logStart(), 768u);
  EXPECT_EQ(h.logEnd(), 768u);
  EXPECT_EQ(h.rootPage(), 0);
  EXPECT_EQ(h.changeCounter(), 2u);
}

TEST_F(FlushTest, FlushWithoutChangesWritesNothing) {
  makeFile();
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  EXPECT_EQ(testing::get(*f, "k20"), std::string(70, 'o'));
  WriteCounter counter;
  EXPECT_EQ(flush(*f), 0);
  EXPECT_EQ(release(*f), 0);
  EXPECT_EQ(counter.writes(), 0u);
}

TEST_F(FlushTest, CrashAfterTheLogIsWrittenRollsForwardOnNextOpen) {
  makeFile();
  {
    OpenFile f;
    ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
    testing::put(*f, "k10", "changed");
    testing::erase(*f, "k11");
    testing::put(*f, "new", "record");
    ASSERT_EQ(writeLog(*f), 0);
    f.abandon();  // the process ends before the changes go home
  }
  const FileHeader pending = headerOnDisk(path_);
  ASSERT_NE(pending.logStart(), pending.logEnd());

  // A reader sees the new state through the log and writes nothing.
  const std::string before = readWholeFile(path_);
  const auto seen = testing::recordsOf(path_);
  EXPECT_EQ(seen.at("k10"), "changed");
  EXPECT_EQ(seen.count("k11"), 0u);
  EXPECT_EQ(seen.at("new"), "record");
  EXPECT_EQ(readWholeFile(path_), before);

  // A writer completes the log on disk.
  OpenFile w;
  ASSERT_EQ(w.open(path_, kCreateDenyWrite), 0);
  const FileHeader done = headerOnDisk(path_);
  EXPECT_EQ(done.logStart(), done.logEnd());
  EXPECT_EQ(done.logStart(), dataEnd(done));
  EXPECT_EQ(testing::records(*w), seen);
}

// A reader opening a new file while its first flush is under way (here:
// cut off at each write, or failing there) finds an empty file or the
// flushed one, never a file without a header.
TEST_F(FlushTest, NewFileOpensAsEmptyOrFlushedAtEveryWriteOfItsFirstFlush) {
  const std::map<std::string, std::string> flushed{{"k", "v"}};
  auto firstFlush = [&] {
    OpenFile f;
    if (f.open(path_, kCreateDenyWrite) == 0) testing::put(*f, "k", "v");
    return f->log.modified ? flush(*f) : -1;
  };
  const std::uint64_t writes = testing::countWrites([&] { (void)firstFlush(); });
  ASSERT_GT(writes, 2u);
  for (std::uint64_t n = 1; n <= writes; ++n) {
    for (const bool fail : {false, true}) {
      SCOPED_TRACE((fail ? "failed write " : "power cut at write ") + std::to_string(n));
      std::remove(path_.c_str());
      int code = 0;
      if (fail) {
        FullDiskFileSystem full(fileSystem(), n, false);
        setFileSystem(&full);
        code = firstFlush();
        setFileSystem(nullptr);
      } else {
        (void)testing::runUntilPowerCut([&] { (void)firstFlush(); }, n);
      }
      OpenFile reader;
      ASSERT_EQ(reader.open(path_, kReader), 0);
      const auto seen = testing::records(*reader);
      EXPECT_TRUE(seen.empty() || (seen == flushed && code == 0));
    }
  }
}

TEST_F(FlushTest, FailedWriteDiscardsTheChangesAndKeepsTheOldState) {
  makeFile();
  const auto old = testing::recordsOf(path_);
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  testing::put(*f, "k30", "lost");
  FullDiskFileSystem full(fileSystem(), 1, true);
  setFileSystem(&full);
  EXPECT_EQ(flush(*f), 5);
  setFileSystem(nullptr);
  EXPECT_FALSE(f->log.modified);
  // Later operations see the file as it is on disk.
  EXPECT_EQ(testing::get(*f, "k30"), std::string(70, 'o'));
  f.close();
  EXPECT_EQ(testing::recordsOf(path_), old);
}

TEST_F(FlushTest, DiscardChangesForgetsEverythingSinceTheLastFlush) {
  makeFile();
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  testing::put(*f, "k40", "changed");
  (void)nextId(*f);
  discardChanges(*f);
  EXPECT_EQ(testing::get(*f, "k40"), std::string(70, 'o'));
  EXPECT_EQ(f->header.idCounter(), (IdBytes{0, 0, 0, 0}));

  // A store that was never opened is emptied.
  OpenFile store;
  testing::put(*store, "a", "1");
  discardChanges(*store);
  EXPECT_TRUE(testing::records(*store).empty());
  testing::put(*store, "b", "2");
  EXPECT_EQ(flush(*store), 0);  // a store in memory only: the flush discards
  EXPECT_TRUE(testing::records(*store).empty());
}

TEST_F(FlushTest, SharedAndExclusiveModesSwitchReadingOnly) {
  makeFile();
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  testing::put(*f, "k50", "x");
  enterSharedMode(*f);  // flushes first
  EXPECT_TRUE(f->mode.readingOnly);
  EXPECT_EQ(testing::recordsOf(path_).at("k50"), "x");
  enterExclusiveMode(*f);
  EXPECT_FALSE(f->mode.readingOnly);
  testing::put(*f, "k51", "y");
  EXPECT_EQ(release(*f), 0);
  EXPECT_EQ(testing::recordsOf(path_).at("k51"), "y");
}


TEST_F(FlushTest, ReaderThatMetAPendingLogFollowsTheWritersLaterFlushes) {
  makeFile();
  OpenFile writer;
  ASSERT_EQ(writer.open(path_, kCreateDenyWrite), 0);
  testing::put(*writer, "k10", "first");
  ASSERT_EQ(writeLog(*writer), 0);  // the writer between its two phases

  OpenFile reader;
  ASSERT_EQ(reader.open(path_, kReader), 0);
  EXPECT_EQ(testing::get(*reader, "k10"), "first");  // read through the log
  ASSERT_EQ(release(*reader), 0);
  applyChanges(*writer, LogRetirement::now);

  // The next flush writes its log where the last one was.
  for (int i = 0; i < 60; ++i) testing::put(*writer, "k" + std::to_string(10 + i), "second");
  ASSERT_EQ(writeLog(*writer), 0);
  const auto seen = testing::records(*reader);
  ASSERT_EQ(seen.size(), 60u);
  for (const auto& [key, data] : seen) EXPECT_EQ(data, "second") << key;
  ASSERT_EQ(release(*reader), 0);
  applyChanges(*writer, LogRetirement::now);
}


TEST_F(FlushTest, LogLeftByAFailedSecondPhaseIsCompletedBeforeTheNextFlush) {
  makeFile();
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  for (int i = 0; i < 60; ++i) testing::put(*f, "k" + std::to_string(10 + i), "first");
  ASSERT_EQ(writeLog(*f), 0);
  {
    FullDiskFileSystem full(fileSystem(), 1, true);  // no page reaches its home
    setFileSystem(&full);
    applyChanges(*f, LogRetirement::now);
    setFileSystem(nullptr);
  }
  // Between operations the table layer keeps the file in shared mode, where
  // the pending log is only read through.
  enterSharedMode(*f);
  EXPECT_EQ(testing::get(*f, "k10"), "first");
  enterExclusiveMode(*f);
  testing::put(*f, "k69", "second");
  ASSERT_EQ(release(*f), 0);
  f.close();

  const auto seen = testing::recordsOf(path_);
  ASSERT_EQ(seen.size(), 60u);
  for (const auto& [key, data] : seen) EXPECT_EQ(data, key == "k69" ? "second" : "first") << key;
}

TEST_F(FlushTest, DamagedPendingLogMakesTheFileInvalidInsteadOfBeingApplied) {
  makeFile();
  std::string bytes = readWholeFile(path_);
  FileHeader h = headerOnDisk(path_);
  const std::uint32_t end = dataEnd(h);
  const struct {
    const char* what;
    std::string entry;  // what lies at the log start
  } cases[] = {
      {"no header entry", std::string(512, '\0')},
      {"entry longer than the log", std::string("\0\x06\0\0\xFF\x3F", 6) + std::string(506, 'x')},
      {"entry belonging in the lock area", std::string("\0\0\0\x80\0\x01", 6) + std::string(506, 'x')},
  };
  for (const auto& c : cases) {
    h.setLogStart(end);
    h.setLogEnd(end + 512);
    std::string damaged = bytes.substr(0, end) + c.entry;
    std::copy(h.bytes.begin(), h.bytes.end(), damaged.begin());
    testing::writeWholeFile(path_, damaged);
    OpenFile f;
    EXPECT_EQ(f.open(path_, kCreateDenyWrite), kInvalidHeader) << c.what;
    EXPECT_TRUE(readWholeFile(path_) == damaged) << c.what;
  }
}

}  // namespace
}  // namespace quillet::storage
