// Files shared between processes: writers in compatibility sharing take
// turns, a deny-write opener keeps other writers out, record locks never wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include "storage/commit/flush.h"
#include "storage/commit/sync_header.h"
#include "storage/os/disk_file.h"
#include "storage/os/lock_area.h"
#include "storage/storage_file.h"
#include "tests/storage/support/child_process.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

using testing::ChildProcess;
using testing::kCreateDenyWrite;
using testing::kCreateShared;
using testing::kReader;
using testing::OpenFile;
using testing::ScratchDir;

class SharingTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  std::string path_ = dir_.file("shared.ksf");
};

TEST_F(SharingTest, CompatibilityWritersTakeTurnsOperationByOperation) {
  {
    OpenFile f;
    ASSERT_EQ(f.open(path_, kCreateShared), 0);
    testing::put(*f, "first", "parent");
    ASSERT_EQ(release(*f), 0);
  }
  OpenFile mine;
  ChildProcess child(
      [&] {
        // The child's operation holds the whole-file lock until its release.
        if (mine.open(path_, kCreateShared) != 0) return 1;
        testing::put(*mine, "second", "child");
        return 0;
      },
      [&] {
        ::usleep(200 * 1000);
        (void)release(*mine);
      });
  ASSERT_EQ(child.result(), 0);
  mine.abandon();

  // This open's operation waits for the child's release, so it sees the
  // child's change, which was only in the child's memory until then.
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateShared), 0);
  EXPECT_EQ(testing::get(*f, "second"), "child");
  testing::put(*f, "third", "parent");
  ASSERT_EQ(release(*f), 0);
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(testing::recordsOf(path_).size(), 3u);
}

TEST_F(SharingTest, DenyWriteOpenerKeepsOtherWritersOutButLetsReadersIn) {
  OpenFile writer;
  ASSERT_EQ(writer.open(path_, kCreateDenyWrite), 0);
  testing::put(*writer, "k", "v");
  ASSERT_EQ(release(*writer), 0);
  ChildProcess child([&] {
    OpenFile second;
    const int asWriter = second.open(path_, kCreateDenyWrite);
    OpenFile reader;
    const int asReader = reader.open(path_, kReader);
    const bool sees = asReader == 0 && testing::get(*reader, "k") == "v";
    return asWriter * 10 + (sees ? 1 : 0);
  });
  EXPECT_EQ(child.result(), 32 * 10 + 1);
}

TEST_F(SharingTest, RecordLockHeldByAnotherProcessAnswersOneAtOnce) {
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateShared), 0);
  ASSERT_EQ(release(*f), 0);
  OpenFile theirs;
  ChildProcess child([&] {
    if (theirs.open(path_, kCreateShared) != 0) return -1;
    (void)release(*theirs);
    return lockRecord(*theirs->disk, 7);
  });
  ASSERT_EQ(child.result(), 0);
  theirs.abandon();
  EXPECT_EQ(lockRecord(*f->disk, 7), 1);
  EXPECT_EQ(lockRecord(*f->disk, 8), 0);
  unlockRecord(*f->disk, 8);
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(lockRecord(*f->disk, 7), 0);
}

TEST_F(SharingTest, ReaderInCompatibilitySharingSeesAnotherProcessesFlush) {
  OpenFile reader;
  {
    OpenFile f;
    ASSERT_EQ(f.open(path_, kCreateShared), 0);
    testing::put(*f, "a", "1");
    ASSERT_EQ(release(*f), 0);
  }
  ASSERT_EQ(reader.open(path_, kReader), 0);
  EXPECT_EQ(testing::get(*reader, "a"), "1");
  ASSERT_EQ(release(*reader), 0);
  ChildProcess child([&] {
    OpenFile w;
    if (w.open(path_, kCreateShared) != 0) return -1;
    testing::put(*w, "a", "2");
    return release(*w);
  });
  ASSERT_EQ(child.result(), 0);
  // The change counter tells the reader its cache is stale.
  EXPECT_EQ(testing::get(*reader, "a"), "2");
}

}  // namespace
}  // namespace quillet::storage
