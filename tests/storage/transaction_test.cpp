#include "storage/commit/transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <cstdio>

#include "storage/commit/flush.h"
#include "storage/commit/recovery.h"
#include "storage/endian.h"
#include "storage/os/disk_file.h"
#include "storage/os/fault_file_system.h"
#include "storage/page/file_header.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

using testing::kCreateDenyWrite;
using testing::kCreateShared;
using testing::OpenFile;
using testing::readWholeFile;
using testing::ScratchDir;

constexpr std::uint32_t kId = 4242;

std::string idKey(std::uint32_t id) {
  std::string key(4, '\0');
  storeLe32(reinterpret_cast<std::uint8_t*>(key.data()), id);
  return key;
}

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transactionInit(list_);
    transactionSetControlFile(list_, tcf_);
    for (const std::string& path : {a_, b_}) {
      OpenFile f;
      ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
      testing::put(*f, "old", path);
      ASSERT_EQ(flush(*f), 0);
    }
  }
  void TearDown() override { transactionFreeName(list_); }

  // Opens both data files as the application does and joins them.
  void openJoined(OpenFile& a, OpenFile& b) {
    ASSERT_EQ(a.open(a_, kCreateDenyWrite), 0);
    ASSERT_EQ(b.open(b_, kCreateDenyWrite), 0);
    transactionJoin(list_, *a);
    transactionJoin(list_, *b);
  }

  static Marker markerOf(StorageFile& file) {
    Marker parsed;
    const auto data = testing::get(file, std::string(1, '\xFF'));
    EXPECT_TRUE(data.has_value());
    if (data) {
      EXPECT_TRUE(parseMarker(reinterpret_cast<const std::uint8_t*>(data->data()), data->size(), parsed));
    }
    return parsed;
  }

  // Leaves `path` with a pending log of a commit `kId` whose decision lies
  // in the control file, as a process cut off before the commit point does.
  void leavePendingCommit(const std::string& path, bool idInControlFile,
                          std::uint16_t mode = kCreateDenyWrite) {
    OpenFile control;
    ASSERT_EQ(control.open(tcf_, kCreateShared), 0);
    testing::put(*control, idKey(kId), "");
    if (!idInControlFile) testing::erase(*control, idKey(kId));
    ASSERT_EQ(release(*control), 0);
    OpenFile f;
    ASSERT_EQ(f.open(path, mode), 0);
    testing::put(*f, "new", "record");
    std::string marker = idKey(kId) + tcf_;
    marker.push_back('\0');
    testing::put(*f, std::string(1, '\xFF'), marker);
    ASSERT_EQ(writeLog(*f), 0);
    f.abandon();
  }

  ScratchDir dir_;
  std::string a_ = dir_.file("a.ksf"), b_ = dir_.file("b.ksf"), tcf_ = dir_.file("kestrove.tcf");
  TransactionList list_;
};

// A commit whose control file is one of its own files would wait for its
// own lock: it is refused before anything is written.
TEST_F(TransactionTest, CommitOverItsOwnControlFileIsRefused) {
  const std::string before = readWholeFile(a_);
  transactionSetControlFile(list_, a_);
  OpenFile a, b;
  ASSERT_EQ(a.open(a_, kCreateShared), 0);
  ASSERT_EQ(b.open(b_, kCreateShared), 0);
  transactionJoin(list_, *a);
  transactionJoin(list_, *b);
  testing::put(*a, "new", "a");
  testing::put(*b, "new", "b");
  EXPECT_EQ(transactionCommit(list_), dos::kSharingViolation);
  a.close();
  b.close();
  EXPECT_EQ(readWholeFile(a_), before);
  EXPECT_EQ(testing::recordsOf(b_).count("new"), 0u);
}

// Markers name the control file for other processes, which may run in
// another folder.
TEST(TransactionControlFile, RelativePathsAreMadeAbsolute) {
  TransactionList list;
  transactionInit(list);
  transactionSetControlFile(list, "sub/../commits.tcf");
  EXPECT_EQ(list.controlFile, (std::filesystem::current_path() / "commits.tcf").string());
  transactionSetControlFile(list, "/var/tmp/commits.tcf");
  EXPECT_EQ(list.controlFile, "/var/tmp/commits.tcf");
  transactionFreeName(list);
}

TEST_F(TransactionTest, CommitMakesTheChangesOfEveryJoinedFileDurable) {
  OpenFile a, b;
  openJoined(a, b);
  transactionJoin(list_, *a);  // joining twice changes nothing
  testing::put(*a, "new", "in a");
  testing::put(*b, "new", "in b");
  EXPECT_EQ(transactionCommit(list_), 0);
  EXPECT_EQ(list_.first, nullptr);
  EXPECT_FALSE(a->link.inTransaction);
  EXPECT_EQ(testing::recordsOf(a_).at("new"), "in a");
  EXPECT_EQ(testing::recordsOf(b_).at("new"), "in b");
  // Each file keeps the marker of its last commit; the control file is empty again.
  EXPECT_EQ(markerOf(*a).controlFile, tcf_);
  EXPECT_EQ(testing::recordsOf(tcf_).size(), 0u);
}

TEST_F(TransactionTest, EndDiscardsTheChangesOfEveryJoinedFile) {
  OpenFile a;
  ASSERT_EQ(a.open(a_, kCreateDenyWrite), 0);
  transactionJoin(list_, *a);
  testing::put(*a, "new", "lost");
  transactionEnd(list_);
  EXPECT_FALSE(testing::get(*a, "new").has_value());
  EXPECT_FALSE(testing::recordsOf(a_).count("new"));
}

TEST_F(TransactionTest, PendingCommitRollsBackWhileItsIdIsInTheControlFile) {
  leavePendingCommit(a_, true);
  OpenFile a;
  ASSERT_EQ(a.open(a_, kCreateDenyWrite), 0);
  EXPECT_FALSE(testing::get(*a, "new").has_value());
  const std::string bytes = readWholeFile(a_);
  FileHeader h;
  std::copy_n(bytes.begin(), kHeaderSize, h.bytes.begin());
  EXPECT_EQ(h.logStart(), h.logEnd());  // the log was dropped
}

TEST_F(TransactionTest, PendingCommitRollsForwardOnceItsIdIsGone) {
  leavePendingCommit(a_, false);
  EXPECT_EQ(testing::recordsOf(a_).at("new"), "record");  // a reader, too
  OpenFile a;
  ASSERT_EQ(a.open(a_, kCreateDenyWrite), 0);
  EXPECT_EQ(testing::get(*a, "new"), "record");
}

TEST_F(TransactionTest, UnreachableControlFileKeepsTheOldStateAndIsReported) {
  leavePendingCommit(a_, false);
  const std::string control = readWholeFile(tcf_);
  ASSERT_EQ(std::remove(tcf_.c_str()), 0);
  const std::string before = readWholeFile(a_);
  OpenFile a;
  EXPECT_EQ(a.open(a_, kCreateDenyWrite), 2);  // the control file's "File Not Found"
  EXPECT_EQ(readWholeFile(a_), before);        // nothing guessed, the log stays
  testing::writeWholeFile(tcf_, control);
  EXPECT_EQ(a.open(a_, kCreateDenyWrite), 0);
  EXPECT_EQ(testing::get(*a, "new"), "record");
}

TEST_F(TransactionTest, OpenFileThatMeetsAnUndecidedCommitNeverWritesOverItsLog) {
  OpenFile mine;
  ASSERT_EQ(mine.open(a_, kCreateShared), 0);
  ASSERT_EQ(testing::get(*mine, "old"), a_);
  ASSERT_EQ(release(*mine), 0);
  // Another open ends between its commit point and its second phase, and
  // the control file is out of reach for a while.
  leavePendingCommit(a_, false, kCreateShared);
  const std::string control = readWholeFile(tcf_);
  ASSERT_EQ(std::remove(tcf_.c_str()), 0);

  EXPECT_FALSE(testing::get(*mine, "new").has_value());  // the old state, for now
  testing::put(*mine, "mine", "lost");
  EXPECT_EQ(release(*mine), 5);
  truncateToData(*mine);
  ASSERT_EQ(release(*mine), 0);

  testing::writeWholeFile(tcf_, control);
  EXPECT_EQ(testing::get(*mine, "new"), "record");
  ASSERT_EQ(release(*mine), 0);
  mine.close();
  const auto seen = testing::recordsOf(a_);
  EXPECT_EQ(seen.at("new"), "record");
  EXPECT_EQ(seen.count("mine"), 0u);
}

TEST_F(TransactionTest, CommitFailsCleanlyWhenTheControlFileCannotBeMade) {
  transactionSetControlFile(list_, dir_.file("missing/dir/kestrove.tcf"));
  OpenFile a, b;
  openJoined(a, b);
  testing::put(*a, "new", "x");
  testing::put(*b, "new", "y");
  EXPECT_NE(transactionCommit(list_), 0);
  EXPECT_FALSE(testing::get(*a, "new").has_value());
  EXPECT_FALSE(testing::recordsOf(b_).count("new"));
}

// Ids are calendar seconds, which repeat within a second and when the clock
// is put back; a reused id could split a commit still being rolled forward.
TEST_F(TransactionTest, CommitIdsNeverRepeatWithinASecondNorWhenTheClockGoesBack) {
  auto commitBoth = [&](const std::string& value) {
    OpenFile a, b;
    openJoined(a, b);
    testing::put(*a, "x", value);
    testing::put(*b, "x", value);
    EXPECT_EQ(transactionCommit(list_), 0);
    return markerOf(*a).transactionId;
  };
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(commitBoth(std::to_string(i)));
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  {
    // The last id as a clock an hour ahead left it.
    OpenFile control;
    ASSERT_EQ(control.open(tcf_, kCreateShared), 0);
    IdBytes ahead{};
    storeBe32(ahead.data(), ids[2] + 3600);
    testing::put(*control, "z", "");
    control->header.setIdCounter(ahead);
    testing::erase(*control, "z");
    ASSERT_EQ(release(*control), 0);
  }
  EXPECT_EQ(commitBoth("later"), ids[2] + 3601);
}

// Lets every write through until the header at offset 0 was written once,
// then fails the rest as a full disk: a flush whose log is complete but
// that never got its pages home.
class StopAfterCommitPoint final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::uint16_t writeAt(DosHandle handle, std::uint64_t position, const void* buffer,
                        std::size_t count, std::size_t& done) override {
    if (stopped_) {
      done = 0;
      return 0;
    }
    stopped_ = position == 0;
    return ForwardingFileSystem::writeAt(handle, position, buffer, count, done);
  }

 private:
  bool stopped_ = false;
};

TEST_F(TransactionTest, SingleFileFlushAfterACommitRollsForwardWhateverTheControlFileHolds) {
  {
    OpenFile a, b;
    openJoined(a, b);
    testing::put(*a, "x", "1");
    testing::put(*b, "x", "1");
    ASSERT_EQ(transactionCommit(list_), 0);
    const Marker parsed = markerOf(*a);
    // A later commit in progress under the same id (ids are calendar seconds).
    OpenFile control;
    ASSERT_EQ(control.open(tcf_, kCreateShared), 0);
    testing::put(*control, idKey(parsed.transactionId), "");
    ASSERT_EQ(release(*control), 0);

    testing::put(*a, "y", "2");
    StopAfterCommitPoint layer(fileSystem());
    setFileSystem(&layer);
    EXPECT_EQ(flush(*a), 0);  // complete: reported as done
    setFileSystem(nullptr);
    a.abandon();
  }
  OpenFile a;
  ASSERT_EQ(a.open(a_, kCreateDenyWrite), 0);
  EXPECT_EQ(testing::get(*a, "y"), "2");
}

}  // namespace
}  // namespace quillet::storage
