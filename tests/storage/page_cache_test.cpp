#include "storage/page_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/disk_file.h"
#include "storage/endian.h"
#include "storage/internal_error.h"
#include "storage/page_tree.h"
#include "storage/page_writer.h"
#include "storage/storage_file.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/tree_helpers.h"

namespace quillet::storage {
namespace {

using testing::readWholeFile;
using testing::ScratchDir;
using testing::writeWholeFile;
using tree_test::keyText;
using tree_test::TestPage;

std::string leafKey(int i) { return "p" + std::to_string(i); }

std::string imageOf(TestPage& page, std::uint8_t level, std::uint32_t home) {
  PageImage image;
  EXPECT_EQ(encodePageImage(page.root, level,
                            static_cast<std::uint16_t>(treeEstimate(page.root, level)), image),
            0);
  setImageHomeAddress(image, home);
  return std::string(image.begin(), image.end());
}

// A file whose region 1 holds `count` one-record leaves with keys p0, p1...
// and whose region 2 claims one two-block page that is really one block long.
std::string leafFile(int count) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setChangeCounter(1);
  const auto n = static_cast<std::uint32_t>(count);
  h.setRegionEnd(1, n);
  h.setRegionStart(2, n);
  h.setRegionEnd(2, n + 2);
  for (int k = 3; k <= kMaxPageBlocks; ++k) {
    h.setRegionStart(k, n + 2);
    h.setRegionEnd(k, n + 2);
  }
  h.setLogStart(dataEnd(h));
  h.setLogEnd(dataEnd(h));
  std::string bytes(h.bytes.begin(), h.bytes.end());
  for (int i = 0; i <= count; ++i) {
    TestPage page;
    page.insert(leafKey(i));
    bytes += imageOf(page, 0, pageOffset(static_cast<std::uint32_t>(i)));
  }
  return bytes + std::string(kBlockSize, '\0');
}

class PageCacheTest : public ::testing::Test {
 protected:
  static constexpr int kPages = 150;

  void SetUp() override {
    writeWholeFile(path_, leafFile(kPages));
    initStorageFile(file_);
    ASSERT_EQ(openStorageFile(file_, path_.c_str(), nullptr, 0x22), 0);
  }
  void TearDown() override { closeStorageFile(file_); }

  // Reads pages 0..count-1, keeping every clean page looking just used so
  // that none is evicted on the way.
  void loadFresh(int count) {
    for (int i = 0; i < count; ++i) {
      getPage(file_, i);
      forEachClean([&](PageBuffer& p) {
        p.created = file_.useClock - 1000;
        p.lastUse = file_.useClock;
      });
    }
  }
  template <typename F>
  void forEachClean(F f) {
    PageBuffer* p = file_.cleanRing;
    for (std::uint16_t i = 0; i < file_.cleanCount; ++i, p = p->ringNext) f(*p);
  }
  std::vector<std::int32_t> cleanOrder() {
    std::vector<std::int32_t> order;
    forEachClean([&](PageBuffer& p) { order.push_back(p.pageNumber); });
    return order;
  }

  ScratchDir dir_;
  std::string path_ = dir_.file("cache.ksf");
  StorageFile file_;
};

TEST_F(PageCacheTest, PagesAreReadOnceAndKeptInUseOrder) {
  PageBuffer& p3 = getPage(file_, 3);
  EXPECT_EQ(keyText(*firstNode(p3.tree)), "p3");
  EXPECT_TRUE(p3.image.empty()) << "the image is freed once decoded";
  getPage(file_, 7);
  getPage(file_, 5);
  EXPECT_EQ(&getPage(file_, 3), &p3);
  EXPECT_EQ(cleanOrder(), (std::vector<std::int32_t>{7, 5, 3}));
  EXPECT_EQ(findCachedPage(file_, 103), nullptr) << "a lookup reads nothing";
  EXPECT_EQ(findCachedPage(file_, 3), &p3);
}

TEST_F(PageCacheTest, EvictionThresholds) {
  struct Case {
    int clean;               // clean pages before the trim
    std::uint32_t lifetime;  // of the least recently used page
    std::uint32_t idle;
    int left;  // clean pages after the trim
  };
  const std::vector<Case> cases = {
      {19, 100000, 100000, 19},                      // never below 20
      {20, 400, 80, 19},                             // idle = 4 x (400 / 20): evicted
      {20, 400, 79, 20},        {20, 419, 80, 19},   // the share is truncated
      {50, 1000, 79, 50},                            // 4 x (1000 / 50) = 80
      {50, 1000, 80, 49},       {100, 1000, 0, 99},  // at 100 the oldest goes however fresh
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clean);
    dropCache(file_);
    loadFresh(c.clean);
    PageBuffer* oldest = file_.cleanRing;
    oldest->created = file_.useClock - c.lifetime;
    oldest->lastUse = file_.useClock - c.idle;
    const std::int32_t oldestNumber = oldest->pageNumber;
    trimCache(file_);
    EXPECT_EQ(file_.cleanCount, c.left);
    EXPECT_EQ(findCachedPage(file_, oldestNumber) != nullptr, c.left == c.clean);
  }
}

TEST_F(PageCacheTest, ModifiedPagesAreNeverEvicted) {
  for (int i = 0; i < kPages; ++i) getPage(file_, i);
  EXPECT_LE(file_.cleanCount, kCleanForce);
  for (int i = 0; i < 30; ++i) markModified(getPage(file_, i));
  for (int i = 30; i < kPages; ++i) getPage(file_, i);
  EXPECT_EQ(file_.dirtyCount, 30u);
  for (int i = 0; i < 30; ++i) ASSERT_NE(findCachedPage(file_, i), nullptr) << i;
  EXPECT_EQ(file_.dirtyRing->pageNumber, 0) << "the ring keeps the order of modification";
  dropCache(file_);
  EXPECT_EQ(file_.dirtyCount, 0u);
  EXPECT_EQ(file_.cleanCount, 0);
  for (PageBuffer* bucket : file_.pageHash) EXPECT_EQ(bucket, nullptr);
}

TEST_F(PageCacheTest, WritePageGoesToTheLogOrHome) {
  const std::uint32_t logAt = 4096 * 16;
  file_.oldDataEnd = pageOffset(100);
  file_.header.setLogStart(logAt);
  file_.header.setLogEnd(logAt);
  const std::string before = readWholeFile(path_);

  PageBuffer& low = getPage(file_, 10);  // below the old data end: logged
  markModified(low);
  writePage(file_, low, WriteMode::log);
  EXPECT_EQ(findCachedPage(file_, 10), &low);
  EXPECT_EQ(file_.header.logEnd(), logAt + kBlockSize);

  PageBuffer& high = getPage(file_, 120);  // beyond it: written home and dropped
  markModified(high);
  writePage(file_, high, WriteMode::log);
  EXPECT_EQ(findCachedPage(file_, 120), nullptr);
  writePage(file_, low, WriteMode::home);
  EXPECT_EQ(findCachedPage(file_, 10), nullptr);
  EXPECT_EQ(file_.dirtyCount, 0u);

  const std::string after = readWholeFile(path_);
  ASSERT_EQ(after.size(), logAt + kBlockSize);
  EXPECT_EQ(after.substr(pageOffset(10), kBlockSize), before.substr(pageOffset(10), kBlockSize));
  EXPECT_EQ(after.substr(logAt, kBlockSize), before.substr(pageOffset(10), kBlockSize));
  EXPECT_EQ(after.substr(pageOffset(120), kBlockSize), before.substr(pageOffset(120), kBlockSize));
}

TEST_F(PageCacheTest, LoggedIndexPagesGetTheirCurrentChildNumbers) {
  PageBuffer& index = newPage(file_, 1);
  for (const char* key : {"", "m", "t"}) {
    RecordNode* separator = tree_test::record(key);
    separator->setChildPageNumber(static_cast<std::int32_t>(key[0]));
    insertIntoPage(separator, index.tree);
    index.sizeEstimate =
        static_cast<std::uint16_t>(index.sizeEstimate + recordEstimate(*separator, 1));
  }
  rehashPage(index, 140);
  index.image = serializePage(index);
  lastNode(index.tree)->setChildPageNumber(77);  // a child renumbered since
  file_.oldDataEnd = pageOffset(100);            // 140 lies beyond: written home
  writePage(file_, index, WriteMode::log);
  const std::string after = readWholeFile(path_);
  std::vector<std::uint32_t> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(loadLe32(reinterpret_cast<const std::uint8_t*>(after.data()) +
                                pageOffset(140) + 13 + 4 * i));
  EXPECT_EQ(children, (std::vector<std::uint32_t>{0, 'm', 77}));
}

using PageCacheDeathTest = PageCacheTest;

TEST_F(PageCacheDeathTest, DamagedReferencesEndTheProgram) {
  EXPECT_EXIT(getPage(file_, kPages), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1487");  // region 2 claims a page one block long
  EXPECT_EXIT(getPage(file_, kPages + 40), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1480");
  EXPECT_EXIT(getPage(file_, kPages + 1), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1480");  // inside region 2's page
  EXPECT_EXIT(getPage(file_, -7), ::testing::ExitedWithCode(kFatalExitStatus), "ksfbt line 1481");
}

}  // namespace
}  // namespace quillet::storage
