// The one writer of a deny-write file leaves each commit's log for the next
// commit or the close to retire: a commit syncs twice, the next log keeps
// clear of the one still named on disk, and a power cut anywhere in a run
// of commits of one open (a multi-file commit among them) leaves one of the
// committed states.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/commit/flush.h"
#include "storage/commit/transaction.h"
#include "storage/os/fault_file_system.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tests/storage/support/crash_run.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

using testing::kCreateDenyWrite;
using testing::kReader;
using testing::OpenFile;
using testing::readWholeFile;
using Model = std::map<std::string, std::string>;

// Counts syncs for as long as it is installed.
class SyncCounter final : public ForwardingFileSystem {
 public:
  SyncCounter() : ForwardingFileSystem(fileSystem()) { setFileSystem(this); }
  ~SyncCounter() override { setFileSystem(nullptr); }
  std::uint16_t commit(DosHandle handle) override {
    ++syncs;
    return ForwardingFileSystem::commit(handle);
  }
  int syncs = 0;
};

// Counts positioned reads for as long as it is installed.
class ReadCounter final : public ForwardingFileSystem {
 public:
  ReadCounter() : ForwardingFileSystem(fileSystem()) { setFileSystem(this); }
  ~ReadCounter() override { setFileSystem(nullptr); }
  std::uint16_t readAt(DosHandle handle, std::uint64_t position, void* buffer, std::size_t count,
                       std::size_t& done) override {
    ++reads;
    return ForwardingFileSystem::readAt(handle, position, buffer, count, done);
  }
  int reads = 0;
};

FileHeader headerOf(const std::string& path) {
  FileHeader h;
  const std::string bytes = readWholeFile(path);
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kHeaderSize), h.bytes.begin());
  return h;
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Brings the open file from `before` to `after`.
void change(StorageFile& file, const Model& before, const Model& after) {
  for (const auto& [key, data] : before)
    if (after.count(key) == 0) testing::erase(file, key);
  for (const auto& [key, data] : after) {
    auto it = before.find(key);
    if (it == before.end() || it->second != data) testing::put(file, key, data);
  }
}

// The file as a reader sees it, then a writer, with a sound tree.
Model stateOf(const std::string& path) {
  const Model seen = testing::recordsOf(path);
  OpenFile f;
  EXPECT_EQ(f.open(path, kCreateDenyWrite), 0);
  EXPECT_EQ(checkRecordTree(*f), "");
  EXPECT_EQ(testing::records(*f), seen);
  return seen;
}

// The power cut at every write of `work`, plainly and on write-cache disks,
// each from the file bytes `start`; `check` looks at what is left.
void cutAtEveryWrite(const std::vector<std::string>& paths, const std::function<void()>& work,
                     const std::function<void(const std::string&)>& check) {
  std::vector<std::string> start;
  for (const std::string& path : paths) start.push_back(readWholeFile(path));
  const std::uint64_t writes = testing::countWrites(work);
  ASSERT_GT(writes, 4u);
  for (std::uint64_t n = 1; n <= writes + 1; ++n) {
    for (const std::optional<std::uint64_t> seed : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(n),
                                                    std::optional<std::uint64_t>(n * 7919 + 3)}) {
      for (std::size_t i = 0; i < paths.size(); ++i) writeWholeFile(paths[i], start[i]);
      const bool cut = testing::runUntilPowerCut(work, n, seed);
      check("write " + std::to_string(n) + (seed ? " on a write cache, seed " + std::to_string(*seed) : "") +
            (cut ? "" : ", not cut"));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

Model withKeys(int from, int to, const std::string& data) {
  Model m;
  for (int i = from; i < to; ++i) m["k" + std::to_string(1000 + i)] = data + std::to_string(i);
  return m;
}

class DeferredLogTest : public ::testing::Test {
 protected:
  void makeFile(const std::string& path, const Model& records) {
    OpenFile f;
    ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
    change(*f, {}, records);
    ASSERT_EQ(flush(*f), 0);
  }

  testing::ScratchDir dir_;
  std::string path_ = dir_.file("cards.ksf");
};

TEST_F(DeferredLogTest, CommitsOfOneOpenSyncTwiceKeepTheFileLengthAndTheCloseLeavesNoLog) {
  makeFile(path_, withKeys(0, 200, std::string(60, 'o')));
  OpenFile f;
  ASSERT_EQ(f.open(path_, kCreateDenyWrite), 0);
  std::uintmax_t settledLength = 0;
  for (int i = 0; i < 30; ++i) {
    const std::string value = "changed " + std::to_string(i % 10);
    testing::put(*f, "k1050", value);
    {
      SyncCounter counter;
      ASSERT_EQ(flush(*f), 0);
      EXPECT_EQ(counter.syncs, 2) << "commit " << i;
    }
    // The log stays named on disk; another open reads the new state through it.
    const FileHeader onDisk = headerOf(path_);
    EXPECT_NE(onDisk.logStart(), onDisk.logEnd()) << "commit " << i;
    EXPECT_EQ(testing::recordsOf(path_).at("k1050"), value) << "commit " << i;
    // Two logs take turns behind the data.
    const std::uintmax_t length = readWholeFile(path_).size();
    if (i == 2) settledLength = length;
    if (i > 2) {
      EXPECT_EQ(length, settledLength) << "commit " << i;
    }
  }
  {
    SyncCounter counter;
    f.close();
    EXPECT_EQ(counter.syncs, 2);
  }
  // A closed file names no log, as every earlier version of the program left it.
  const FileHeader closed = headerOf(path_);
  EXPECT_EQ(closed.logStart(), closed.logEnd());
  EXPECT_EQ(closed.logStart(), dataEnd(closed));
  EXPECT_EQ(stateOf(path_).at("k1050"), "changed 9");
}

TEST_F(DeferredLogTest, ReaderOfAnotherOpenFollowsCommitsOverADeferredLog) {
  makeFile(path_, withKeys(0, 60, std::string(70, 'o')));
  OpenFile writer, reader;
  ASSERT_EQ(writer.open(path_, kCreateDenyWrite), 0);
  ASSERT_EQ(reader.open(path_, kReader), 0);
  ASSERT_EQ(release(*reader), 0);
  const std::vector<std::pair<Model, Model>> steps = {
      {withKeys(0, 60, std::string(70, 'o')), withKeys(0, 60, "first")},
      {withKeys(0, 60, "first"), withKeys(20, 400, std::string(90, 's'))},  // behind the first log
      {withKeys(20, 400, std::string(90, 's')), withKeys(20, 400, "third")},
      {withKeys(20, 400, "third"), withKeys(350, 360, "fourth")},  // pages freed
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    change(*writer, steps[i].first, steps[i].second);
    ASSERT_EQ(flush(*writer), 0) << "step " << i;
    EXPECT_EQ(testing::records(*reader), steps[i].second) << "step " << i;
    ASSERT_EQ(release(*reader), 0);
  }
  writer.close();
  EXPECT_EQ(testing::records(*reader), steps.back().second);
  ASSERT_EQ(release(*reader), 0);
  reader.close();
  EXPECT_EQ(stateOf(path_), steps.back().second);
}

// A reader's operation meets the header at 0 naming the log it reads
// through: while that stays so, its view and cache stand.
TEST_F(DeferredLogTest, ReaderKeepsItsViewWhileTheSameLogIsNamed) {
  const testing::ScopedCacheBudget budget(8u << 20);  // every page stays cached
  makeFile(path_, withKeys(0, 300, std::string(70, 'o')));
  OpenFile writer, reader;
  ASSERT_EQ(writer.open(path_, kCreateDenyWrite), 0);
  ASSERT_EQ(reader.open(path_, kReader), 0);
  ASSERT_EQ(release(*reader), 0);
  testing::put(*writer, "k1100", "first");
  ASSERT_EQ(flush(*writer), 0);
  EXPECT_EQ(testing::records(*reader).at("k1100"), "first");
  ASSERT_EQ(release(*reader), 0);
  {
    ReadCounter counter;
    EXPECT_EQ(testing::records(*reader).size(), 300u);
    ASSERT_EQ(release(*reader), 0);
    EXPECT_LE(counter.reads, 2) << "the header at 0 and the one logged last";
  }
  // The next commit names another log: the reader follows it.
  testing::put(*writer, "k1100", "second");
  ASSERT_EQ(flush(*writer), 0);
  EXPECT_EQ(testing::get(*reader, "k1100"), "second");
  ASSERT_EQ(release(*reader), 0);
}

// Commits of one open whose logs go behind the data and before the log
// still named, pages freed, and the close, cut at every write.
TEST_F(DeferredLogTest, PowerCutInARunOfCommitsLeavesOneOfTheCommittedStates) {
  const std::vector<Model> states = {
      withKeys(0, 120, std::string(50, 'a')),
      withKeys(0, 120, std::string(50, 'b')),
      withKeys(0, 600, std::string(80, 'c')),
      withKeys(0, 600, std::string(80, 'd')),
      withKeys(300, 320, "e"),
  };
  makeFile(path_, states[0]);
  auto work = [&] {
    OpenFile f;
    if (f.open(path_, kCreateDenyWrite) != 0) return;
    for (std::size_t i = 1; i < states.size(); ++i) {
      change(*f, states[i - 1], states[i]);
      if (flush(*f) != 0) return;
    }
  };
  cutAtEveryWrite({path_}, work, [&](const std::string& where) {
    const Model seen = stateOf(path_);
    ASSERT_TRUE(std::find(states.begin(), states.end(), seen) != states.end()) << where << ": no committed state";
  });
}

// A single-file commit leaves its log deferred; the multi-file commit after
// it in the same open must still be all or nothing.
TEST_F(DeferredLogTest, PowerCutInAMultiFileCommitOverADeferredLogIsAllOrNothing) {
  const std::string a = dir_.file("a.ksf"), b = dir_.file("b.ksf"), tcf = dir_.file("kestrove.tcf");
  const Model a0 = withKeys(0, 80, "a0"), a1 = withKeys(0, 80, "a1"), a2 = withKeys(0, 90, "a2");
  const Model b0 = withKeys(0, 50, "b0"), b2 = withKeys(10, 60, "b2");
  makeFile(a, a0);
  makeFile(b, b0);
  auto work = [&] {
    TransactionList list;
    transactionInit(list);
    transactionSetControlFile(list, tcf);
    {
      OpenFile fa, fb;
      if (fa.open(a, kCreateDenyWrite) == 0 && fb.open(b, kCreateDenyWrite) == 0) {
        change(*fa, a0, a1);
        if (flush(*fa) == 0) {
          transactionJoin(list, *fa);
          transactionJoin(list, *fb);
          change(*fa, a1, a2);
          change(*fb, b0, b2);
          (void)transactionCommit(list);
        }
      }
    }
    transactionFreeName(list);
  };
  cutAtEveryWrite({a, b, tcf}, work, [&](const std::string& where) {
    // The marker record a multi-file commit leaves is no card of the model.
    Model seenA = stateOf(a), seenB = stateOf(b);
    seenA.erase(std::string(1, '\xFF'));
    seenB.erase(std::string(1, '\xFF'));
    const bool before = (seenA == a0 || seenA == a1) && seenB == b0;
    auto name = [](const Model& seen, const std::vector<std::pair<const char*, const Model*>>& known) {
      for (const auto& [label, m] : known)
        if (seen == *m) return std::string(label);
      return std::string("another state");
    };
    ASSERT_TRUE(before || (seenA == a2 && seenB == b2))
        << where << ": a " << name(seenA, {{"a0", &a0}, {"a1", &a1}, {"a2", &a2}}) << ", b "
        << name(seenB, {{"b0", &b0}, {"b2", &b2}});
  });
}

}  // namespace
}  // namespace quillet::storage
