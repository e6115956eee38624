// Random batches of changes with records of every size, flushed to a file
// and compared with a std::map. Deletions empty pages and shrink regions,
// records that grow or shrink move their pages to other regions. Some
// flushes meet a failed write, some a power cut, at a random write: a
// reader, and then a writer, must find the old state or the new one.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "storage/commit/flush.h"
#include "storage/os/fault_file_system.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tests/storage/support/crash_run.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"
#include "tests/storage/support/tree_helpers.h"

namespace quillet::storage {
namespace {

using testing::kCreateDenyWrite;
using testing::OpenFile;
using Model = std::map<std::string, std::string>;

// Bytes that run-length coding cannot shrink.
std::string noise(std::size_t n, std::mt19937& rng) {
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Mostly small records, some of a few pages' worth and some near the
// largest, which sit alone in pages of up to 59 blocks.
std::string dataOfSomeSize(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return noise(7000 + rng() % 8000, rng);
    case 1: return noise(200 + rng() % 3000, rng);
    default: return noise(rng() % 40, rng);
  }
}

std::string someKey(std::mt19937& rng) {
  std::string key = "k" + std::to_string(rng() % 150);
  if (rng() % 12 == 0) key += std::string(rng() % 60, 'p');
  return key;
}

// One batch: inserts and replacements while growing, mostly deletions
// every third batch.
Model changed(const Model& before, int batch, std::mt19937& rng) {
  Model after = before;
  for (int i = 0; i < 24; ++i) {
    const std::string key = someKey(rng);
    auto it = after.lower_bound(key);
    if (batch % 3 == 2 && it != after.end() && rng() % 5 != 0) {
      after.erase(it);
    } else {
      after[key] = dataOfSomeSize(rng);
    }
  }
  return after;
}

// Brings the file from `before` to `after` and flushes; the flush's code.
int applyAndFlush(const std::string& path, const Model& before, const Model& after) {
  OpenFile f;
  if (f.open(path, kCreateDenyWrite) != 0) return -1;
  for (const auto& [key, data] : before)
    if (after.count(key) == 0) testing::erase(*f, key);
  for (const auto& [key, data] : after) {
    auto it = before.find(key);
    if (it == before.end() || it->second != data) testing::put(*f, key, data);
  }
  return flush(*f);
}

// The file as a reader sees it, then as a writer leaves it, checked whole.
void expectState(const std::string& path, const Model& wanted, const std::string& where) {
  ASSERT_EQ(testing::recordsOf(path), wanted) << where << ", reader";
  OpenFile f;
  ASSERT_EQ(f.open(path, kCreateDenyWrite), 0) << where;
  ASSERT_EQ(checkRecordTree(*f), "") << where;
  ASSERT_EQ(testing::records(*f), wanted) << where << ", writer";
}

TEST(FlushModelTest, BatchesOfEverySizeMatchAModelThroughFailedWritesAndPowerCuts) {
  const unsigned seed = tree_test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  testing::ScratchDir dir;
  const std::string path = dir.file("model.ksf");
  Model model;
  for (int batch = 0; batch < 90; ++batch) {
    const Model next = changed(model, batch, rng);
    const std::string where = "batch " + std::to_string(batch);
    const std::uint64_t at = 1 + rng() % 24;
    int code = 0;
    bool cut = false;
    switch (batch % 3) {
      case 0:
        code = applyAndFlush(path, model, next);
        ASSERT_EQ(code, 0) << where;
        break;
      case 1: {
        FullDiskFileSystem full(fileSystem(), at, false);
        setFileSystem(&full);
        code = applyAndFlush(path, model, next);
        setFileSystem(nullptr);
        break;
      }
      default: {
        const std::optional<std::uint64_t> cache =
            rng() % 2 ? std::optional<std::uint64_t>(rng()) : std::nullopt;
        cut = testing::runUntilPowerCut([&] { (void)applyAndFlush(path, model, next); }, at, cache);
        break;
      }
    }
    if (cut) {
      // Cut before or after the commit point: either state, then kept.
      const Model seen = testing::recordsOf(path);
      ASSERT_TRUE(seen == model || seen == next) << where << ": neither state";
      expectState(path, seen, where + " after a power cut at write " + std::to_string(at));
      model = seen;
    } else if (code != 0) {
      expectState(path, model, where + " after a failed write " + std::to_string(at));
    } else {
      expectState(path, next, where);
      model = next;
    }
  }
}

}  // namespace
}  // namespace quillet::storage
