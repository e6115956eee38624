#include "storage/cache/page_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/commit/page_writer.h"
#include "storage/endian.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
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
// Pages 0, 10 and so on up to 140 make 15 index pages among the 150; leafFile and the tests both
// rely on this rule.
bool isIndex(int page) { return page % 10 == 0; }

// Encodes the page with its own estimate; the home address is not part of that step and is set
// afterwards.
std::string imageOf(TestPage& page, std::uint8_t level, std::uint32_t home) {
  PageImage image;
  EXPECT_EQ(encodePageImage(page.root, level,
                            static_cast<std::uint16_t>(treeEstimate(page.root, level)), image),
            0);
  setImageHomeAddress(image, home);
  return std::string(image.begin(), image.end());
}

// A file whose region 1 holds `count` one-record pages with keys p0, p1...,
// every tenth an index page, the others leaves, and whose region 2 claims
// one two-block page that is really one block long.
std::string leafFile(int count) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setChangeCounter(1);
  const auto n = static_cast<std::uint32_t>(count);
  // Region ends are exclusive. With a count of 150, region 1 holds pages 0 to 149, region 2 runs
  // from 150 to 152 as one page of two blocks, and the regions from 3 up are empty at 152.
  h.setRegionEnd(1, n);
  h.setRegionStart(2, n);
  h.setRegionEnd(2, n + 2);
  for (int k = 3; k <= kMaxPageBlocks; ++k) {
    h.setRegionStart(k, n + 2);
    h.setRegionEnd(k, n + 2);
  }
  // Equal start and end make an empty log right behind the data.
  h.setLogStart(dataEnd(h));
  h.setLogEnd(dataEnd(h));
  std::string bytes(h.bytes.begin(), h.bytes.end());
  // The bound is inclusive: the last round writes the one-block image at the start of region 2.
  for (int i = 0; i <= count; ++i) {
    TestPage page;
    page.insert(leafKey(i));
    bytes += imageOf(page, isIndex(i) ? 1 : 0, pageOffset(static_cast<std::uint32_t>(i)));
  }
  // The zero block stands in the second block that region 2 claims, so the file is long enough and
  // only the page's own size disagrees with its region.
  return bytes + std::string(kBlockSize, '\0');
}

class PageCacheTest : public ::testing::Test {
 protected:
  static constexpr int kPages = 150;

  void SetUp() override {
    writeWholeFile(path_, leafFile(kPages));
    initStorageFile(file_);
    ASSERT_EQ(openStorageFile(file_, path_.c_str(), nullptr,
                              open_mode::kReadWrite | open_mode::kDenyWrite),
              0);
  }

  void TearDown() override {
    closeStorageFile(file_);
    // The budget is not tied to a file, so a value set by one test would carry over into the next.
    setPageCacheBudget(0);
  }

  template <typename F>
  void forEachClean(PageBuffer* ring, F f) {
    if (ring == nullptr) return;
    PageBuffer* p = ring;
    do {
      f(*p);
      p = p->ringNext;
    } while (p != ring);
  }
  std::vector<std::int32_t> cleanOrder() {
    std::vector<std::int32_t> order;
    forEachClean(file_.cache.cleanLeaves, [&](PageBuffer& p) { order.push_back(p.pageNumber); });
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
  EXPECT_EQ(findCachedPage(file_.cache, 103), nullptr) << "a lookup reads nothing";
  EXPECT_EQ(findCachedPage(file_.cache, 3), &p3);
}

TEST_F(PageCacheTest, CleanPagesKeepWithinTheBudget) {
  const std::size_t leaf = pageMemory(getPage(file_, 1));
  setPageCacheBudget(30 * leaf);
  for (int i = 0; i < kPages; ++i) getPage(file_, i);
  EXPECT_LE(file_.cache.cleanBytes, 31 * leaf) << "the budget, and the page just read";
  EXPECT_GE(file_.cache.cleanBytes, 25 * leaf);
  std::size_t counted = 0;
  for (PageBuffer* ring : {file_.cache.cleanLeaves, file_.cache.cleanIndex})
    forEachClean(ring, [&](PageBuffer& p) { counted += p.cacheBytes; });
  EXPECT_EQ(counted, file_.cache.cleanBytes);

  // However small the budget, the pages of the latest touches stay, and
  // the page just read.
  setPageCacheBudget(1);
  for (int i = 0; i < kPages; ++i) getPage(file_, i);
  EXPECT_EQ(file_.cache.cleanCount, kRecentTouches + 1);
  for (int i = kPages - static_cast<int>(kRecentTouches) - 1; i < kPages; ++i)
    EXPECT_NE(findCachedPage(file_.cache, i), nullptr) << i;
}

TEST_F(PageCacheTest, IndexPagesOutlastAScanOfTheLeaves) {
  const std::size_t leaf = pageMemory(getPage(file_, 1));
  setPageCacheBudget(40 * leaf);
  for (int i = 0; i < kPages; i += 10) getPage(file_, i);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < kPages; ++i)
      if (!isIndex(i)) getPage(file_, i);
  for (int i = 0; i < kPages; i += 10) EXPECT_NE(findCachedPage(file_.cache, i), nullptr) << i;
  std::vector<std::int32_t> leaves = cleanOrder();
  ASSERT_FALSE(leaves.empty());
  EXPECT_EQ(leaves.back(), kPages - 1) << "leaves in use order";

  // Index pages give way once they alone fill the budget.
  setPageCacheBudget(leaf);
  for (int i = 0; i < kPages; ++i)
    if (!isIndex(i)) getPage(file_, i);
  EXPECT_LE(file_.cache.cleanCount, kRecentTouches + 1);
}

TEST(PageHashTest, GrowsAndShrinksWithItsPages) {
  // Sized once and never grown, because the hash keeps pointers to the elements.
  std::vector<PageBuffer> pages(20000);
  PageHash hash;
  const std::size_t initial = hash.buckets().size();
  // Index 3 gives 48 and index 4 gives -4: odd indices give positive multiples of 16, even ones
  // zero or negative numbers, so no number occurs twice.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Numbers that step by a page size, temporary ones among them.
    pages[i].pageNumber = i % 2 ? static_cast<std::int32_t>(i * 16) : -static_cast<std::int32_t>(i);
    hash.insert(pages[i]);
  }
  EXPECT_GE(hash.buckets().size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); i += 7) EXPECT_EQ(hash.find(pages[i].pageNumber), &pages[i]);
  // 17 is positive and no multiple of 16, so it was never inserted.
  EXPECT_EQ(hash.find(17), nullptr);
  for (std::size_t i = 100; i < pages.size(); ++i) hash.remove(pages[i]);
  EXPECT_EQ(hash.size(), 100u);
  EXPECT_LE(hash.buckets().size(), 1024u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(hash.find(pages[i].pageNumber), &pages[i]);
  for (std::size_t i = 0; i < 100; ++i) hash.remove(pages[i]);
  EXPECT_EQ(hash.buckets().size(), initial);
}

// The answer 0 stands for text that is no budget: empty, a unit without a number, an unknown unit,
// or more text after the unit letter.
TEST(CacheBudgetText, ParsesBytesAndUnits) {
  const std::vector<std::pair<const char*, std::size_t>> cases = {
      {"1048576", 1048576}, {"512K", 512 << 10}, {"8m", 8 << 20}, {"2G", std::size_t{2} << 30},
      {"", 0},              {"M", 0},            {"8MB", 0},      {"8Q", 0},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(parseCacheBudget(text), bytes) << text;
}

TEST_F(PageCacheTest, ModifiedPagesAreNeverEvicted) {
  setPageCacheBudget(1);
  for (int i = 0; i < 30; ++i) markModified(getPage(file_, i));
  for (int i = 30; i < kPages; ++i) getPage(file_, i);
  EXPECT_EQ(file_.cache.dirtyCount, 30u);
  for (int i = 0; i < 30; ++i) ASSERT_NE(findCachedPage(file_.cache, i), nullptr) << i;
  EXPECT_EQ(file_.cache.dirtyRing->pageNumber, 0) << "the ring keeps the order of modification";
  dropCache(file_.cache, file_.log);
  EXPECT_EQ(file_.cache.dirtyCount, 0u);
  EXPECT_EQ(file_.cache.cleanCount, 0u);
  EXPECT_EQ(file_.cache.cleanBytes, 0u);
  EXPECT_EQ(file_.cache.pageHash.size(), 0u);
  for (PageBuffer* bucket : file_.cache.pageHash.buckets()) EXPECT_EQ(bucket, nullptr);
}

TEST_F(PageCacheTest, WritePageGoesToTheLogOrHome) {
  const std::uint32_t logAt = 4096 * 16;
  file_.log.oldDataEnd = pageOffset(100);
  file_.header.setLogStart(logAt);
  file_.header.setLogEnd(logAt);
  const std::string before = readWholeFile(path_);

  PageBuffer& low = getPage(file_, 10);  // below the old data end: logged
  markModified(low);
  writePage(file_, low, WriteMode::log);
  EXPECT_EQ(findCachedPage(file_.cache, 10), &low);
  EXPECT_EQ(file_.header.logEnd(), logAt + kBlockSize);

  PageBuffer& high = getPage(file_, 120);  // beyond it: written home and dropped
  markModified(high);
  writePage(file_, high, WriteMode::log);
  EXPECT_EQ(findCachedPage(file_.cache, 120), nullptr);
  writePage(file_, low, WriteMode::home);
  EXPECT_EQ(findCachedPage(file_.cache, 10), nullptr);
  EXPECT_EQ(file_.cache.dirtyCount, 0u);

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
  file_.log.oldDataEnd = pageOffset(100);            // 140 lies beyond: written home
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
  // Each call ends a child process, so the cache of the test itself stays usable for the next one.
  EXPECT_EXIT(getPage(file_, kPages), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1487");  // region 2 claims a page one block long
  EXPECT_EXIT(getPage(file_, kPages + 40), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1480");
  EXPECT_EXIT(getPage(file_, kPages + 1), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1480");  // inside region 2's page
  // Negative numbers are temporary ones; a page with such a number that is not in the cache has no
  // place in the file to be read from.
  EXPECT_EXIT(getPage(file_, -7), ::testing::ExitedWithCode(kFatalExitStatus), "ksfbt line 1481");
}

}  // namespace
}  // namespace quillet::storage
