#include "storage/page/regions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/commit/page_writer.h"
#include "storage/internal_error.h"
#include "storage/page/page_tree.h"
#include "storage/storage_file.h"
#include "storage/tree/page_renumber.h"
#include "storage/tree/record_tree.h"
#include "tests/storage/support/tree_helpers.h"

namespace quillet::storage {
namespace {

using tree_test::keyText;
using tree_test::record;

struct Bounds {
  int k;
  std::uint32_t start, end;
};

// A store in memory with a root index page and one-record leaves placed by
// hand, so that moves can be followed by the leaves' keys.
class RegionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initStorageFile(file_);
    file_.header.setSignature();
    file_.header.setChangeCounter(1);
  }

  // Sets the given regions; every other region k >= 2 is empty at end[k-1].
  void setRegions(const std::vector<Bounds>& regions) {
    std::map<int, Bounds> given;
    for (const Bounds& b : regions) given[b.k] = b;
    for (int k = 1; k <= kMaxPageBlocks; ++k) {
      const std::uint32_t below = file_.header.regionEnd(k - 1);
      const Bounds b = given.count(k) ? given[k] : Bounds{k, below, below};
      file_.header.setRegionStart(k, b.start);
      file_.header.setRegionEnd(k, b.end);
    }
  }

  PageBuffer& page(std::int32_t n, std::uint8_t level) {
    PageBuffer& p = newPage(file_, level);
    if (n >= 0) rehashPage(p, n);
    return p;
  }

  void makeRoot(std::int32_t n) {
    root_ = &page(n, 1);
    file_.header.setRootPage(n);
  }

  // A leaf holding the one record `key`, with its separator in the root.
  PageBuffer& leaf(const std::string& key, std::int32_t n, int sizeClass) {
    PageBuffer& p = page(n, 0);
    insertIntoPage(record(key), p.tree);
    RecordNode* separator = record(key);
    separator->setChildPageNumber(p.pageNumber);
    insertIntoPage(separator, root_->tree);
    classOf_[key] = sizeClass;
    return p;
  }

  // Leaf key -> page number, after checking that every separator leads to
  // its leaf, that each leaf sits on a slot of its class and that the slots
  // of every region are exactly the pages placed there.
  std::map<std::string, std::int32_t> placement() {
    std::map<std::string, std::int32_t> where;
    std::map<int, int> pagesOfClass;
    EXPECT_TRUE(headerIsSound(file_.header));
    EXPECT_EQ(findCachedPage(file_.cache, file_.header.rootPage()), root_);
    pagesOfClass[sizeClassOf(file_.header, root_->pageNumber)]++;
    for (RecordNode* s = firstNode(root_->tree); s != nullptr; s = inPageSuccessor(s)) {
      const std::int32_t n = s->childPageNumber();
      PageBuffer* child = findCachedPage(file_.cache, n);
      if (child == nullptr) {
        ADD_FAILURE() << "no page " << n << " for " << keyText(*s);
        continue;
      }
      const std::string key = keyText(*s);
      EXPECT_EQ(keyText(*firstNode(child->tree)), key);
      const int c = sizeClassOf(file_.header, n);
      EXPECT_EQ(c, classOf_[key]) << key;
      if (c != 0) {
        EXPECT_EQ((static_cast<std::uint32_t>(n) - file_.header.regionStart(c)) % c, 0u) << key;
      }
      pagesOfClass[c]++;
      where[key] = n;
    }
    for (int k = 1; k <= kMaxPageBlocks; ++k) {
      const std::uint32_t size = file_.header.regionEnd(k) - file_.header.regionStart(k);
      EXPECT_EQ(size, static_cast<std::uint32_t>(pagesOfClass[k] * k)) << "region " << k;
    }
    return where;
  }

  void expectRegions(const std::vector<Bounds>& regions) {
    for (const Bounds& b : regions) {
      EXPECT_EQ(file_.header.regionStart(b.k), b.start) << "region " << b.k;
      EXPECT_EQ(file_.header.regionEnd(b.k), b.end) << "region " << b.k;
    }
  }

  StorageFile file_;
  FilePageMover pages_{file_};
  PageBuffer* root_ = nullptr;
  std::map<std::string, int> classOf_;
};

using Placement = std::map<std::string, std::int32_t>;

TEST_F(RegionsTest, ANewPageGrowsItsRegionDownIntoTheGap) {
  setRegions({{1, 0, 2}, {2, 4, 6}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 4, 2);
  PageBuffer& c = leaf("c", -1, 2);
  assignPlace(file_.header, pages_, c.pageNumber, 2);
  expectRegions({{1, 0, 2}, {2, 2, 6}, {3, 6, 6}});
  EXPECT_EQ(placement(), (Placement{{"", 1}, {"b", 4}, {"c", 2}}));
}

TEST_F(RegionsTest, RegionsAboveSlideUpToMakeRoom) {
  // Regions of one page slide by the missing blocks only.
  setRegions({{1, 0, 2}, {2, 2, 4}, {3, 4, 7}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 2, 2);
  leaf("c", 4, 3);
  assignPlace(file_.header, pages_, leaf("d", -1, 1).pageNumber, 1);
  expectRegions({{1, 0, 3}, {2, 3, 5}, {3, 5, 8}, {4, 8, 8}, {59, 8, 8}});
  EXPECT_EQ(placement(), (Placement{{"", 1}, {"b", 3}, {"c", 5}, {"d", 2}}));
}

TEST_F(RegionsTest, ALongerRegionMovesItsFirstPageBehindItsLast) {
  setRegions({{1, 0, 2}, {2, 2, 6}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 2, 2);
  leaf("c", 4, 2);
  assignPlace(file_.header, pages_, leaf("d", -1, 1).pageNumber, 1);
  expectRegions({{1, 0, 3}, {2, 4, 8}, {3, 8, 8}, {59, 8, 8}});
  EXPECT_EQ(placement(), (Placement{{"", 1}, {"b", 6}, {"c", 4}, {"d", 2}}));
}

TEST_F(RegionsTest, RegionsBelowSlideDownWhenTheGapAllows) {
  setRegions({{1, 0, 2}, {2, 6, 10}, {3, 10, 13}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 6, 2);
  leaf("c", 8, 2);
  leaf("d", 10, 3);
  assignPlace(file_.header, pages_, leaf("e", -1, 3).pageNumber, 3);
  expectRegions({{1, 0, 2}, {2, 2, 6}, {3, 7, 13}, {4, 13, 13}});
  EXPECT_EQ(placement(), (Placement{{"", 1}, {"b", 2}, {"c", 4}, {"d", 10}, {"e", 7}}));
}

TEST_F(RegionsTest, APageThatGrowsChangesRegion) {
  setRegions({{1, 0, 3}});
  makeRoot(0);
  leaf("", 1, 2);  // grows from one block to two
  leaf("b", 2, 1);
  assignPlace(file_.header, pages_, 1, 2);
  // Region 1's last page fills the hole; region 2 grows past its end.
  expectRegions({{1, 0, 2}, {2, 3, 5}, {3, 5, 5}, {59, 5, 5}});
  EXPECT_EQ(placement(), (Placement{{"", 3}, {"b", 1}}));
}

TEST_F(RegionsTest, CompactionClosesTheGaps) {
  setRegions({{1, 0, 2}, {2, 5, 9}, {3, 12, 15}, {4, 20, 20}, {5, 20, 25}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 5, 2);
  leaf("c", 7, 2);
  leaf("d", 12, 3);
  leaf("e", 20, 5);
  compactRegions(file_.header, pages_);
  // Region 2 keeps a gap smaller than one of its pages; one-page and empty
  // regions touch the region below.
  expectRegions(
      {{1, 0, 2}, {2, 3, 7}, {3, 7, 10}, {4, 10, 10}, {5, 10, 15}, {6, 15, 15}, {59, 15, 15}});
  EXPECT_EQ(placement(), (Placement{{"", 1}, {"b", 5}, {"c", 3}, {"d", 7}, {"e", 10}}));
}

TEST_F(RegionsTest, RenumberingTheRootChangesOnlyTheHeader) {
  setRegions({{1, 0, 3}});
  makeRoot(0);
  leaf("", 1, 1);
  leaf("b", 2, 1);
  renumberPage(file_, 0, 3);
  EXPECT_EQ(file_.header.rootPage(), 3);
  EXPECT_EQ(root_->pageNumber, 3);
  EXPECT_EQ(findCachedPage(file_.cache, 0), nullptr);
  EXPECT_EQ(firstNode(root_->tree)->childPageNumber(), 1);
}

TEST_F(RegionsTest, TemporaryAndStrayNumbersHaveNoClass) {
  setRegions({{1, 0, 2}, {3, 5, 8}});
  EXPECT_EQ(sizeClassOf(file_.header, -5), 0);
  EXPECT_EQ(sizeClassOf(file_.header, 3), 0) << "in the gap";
  EXPECT_EQ(sizeClassOf(file_.header, 8), 0) << "past the data";
  EXPECT_EQ(sizeClassOf(file_.header, 7), 3);
  freeSlot(file_.header, pages_, -5);
  expectRegions({{1, 0, 2}, {3, 5, 8}});
}

TEST_F(RegionsTest, TheFirstPlacementOfANewTree) {
  file_.header.reset();
  file_.header.setSignature();
  file_.header.setChangeCounter(1);
  file_.header.setRootPage(-1);
  file_.cache.tempPageCounter = -1;
  PageBuffer& rootLeaf = getPage(file_, -1);
  EXPECT_EQ(rootLeaf.sizeEstimate, 18);
  EXPECT_TRUE(file_.log.modified);
  writePage(file_, rootLeaf, WriteMode::place);
  expectRegions({{1, 0, 1}, {2, 1, 1}, {30, 1, 1}, {59, 1, 1}});
  EXPECT_EQ(file_.header.rootPage(), 0);
  EXPECT_EQ(rootLeaf.pageNumber, 0);
  EXPECT_EQ(dataEnd(file_.header), 768u);
}

// Places every modified page as a flush does before writing: the pages of
// the dirty ring, then compaction.
void placeAll(StorageFile& file) {
  PageBuffer* page = file.cache.dirtyRing;
  std::vector<PageBuffer*> pages;
  for (std::uint32_t i = 0; i < file.cache.dirtyCount; ++i, page = page->ringNext) pages.push_back(page);
  for (PageBuffer* p : pages) writePage(file, *p, WriteMode::place);
  FilePageMover mover(file);
  compactRegions(file.header, mover);
}

// Walks the tree from the root: every page is cached, placed on a slot of
// the class of its image, and the slots of each region are exactly the
// pages of the tree.
void expectPlacedTree(StorageFile& file) {
  std::map<int, std::uint32_t> blocksOfClass;
  std::vector<std::int32_t> pending = {file.header.rootPage()};
  while (!pending.empty()) {
    const std::int32_t n = pending.back();
    pending.pop_back();
    PageBuffer* page = findCachedPage(file.cache, n);
    ASSERT_NE(page, nullptr) << n;
    const int c = sizeClassOf(file.header, n);
    // A page decoded again after it was placed gets the same image anew.
    const std::size_t imageSize = page->image.empty() ? serializePage(*page).size() : page->image.size();
    ASSERT_EQ(static_cast<std::size_t>(c) * kBlockSize, imageSize) << n;
    EXPECT_EQ((static_cast<std::uint32_t>(n) - file.header.regionStart(c)) % c, 0u) << n;
    blocksOfClass[c] += static_cast<std::uint32_t>(c);
    if (page->level == 0) continue;
    for (RecordNode* s = firstNode(page->tree); s != nullptr; s = inPageSuccessor(s)) {
      pending.push_back(s->childPageNumber());
      EXPECT_EQ(findCachedPage(file.cache, s->childPageNumber())->level + 1, page->level);
    }
  }
  EXPECT_TRUE(headerIsSound(file.header));
  for (int k = 1; k <= kMaxPageBlocks; ++k)
    EXPECT_EQ(file.header.regionEnd(k) - file.header.regionStart(k), blocksOfClass[k]) << k;
}

TEST(RegionPlacementTest, AGrowingTreeStaysPlacedExactly) {
  const unsigned seed = tree_test::testSeed();
  std::mt19937 random(seed);
  StorageFile file;
  initStorageFile(file);
  std::vector<std::string> keys;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 150; ++i) {
      const std::string key = std::to_string(random() % 100000) + "/" + std::to_string(keys.size());
      const std::size_t dataLength = random() % 3 == 0 ? random() % 3000 : random() % 100;
      insertRecord(file, record(key, std::string(dataLength, 'a' + random() % 26)));
      keys.push_back(key);
    }
    placeAll(file);
    expectPlacedTree(file);
    for (const std::string& key : keys) {
      std::unique_ptr<RecordNode, RecordDeleter> probe(record(key));
      ASSERT_NE(findExact(file, *probe), nullptr) << key << " seed " << seed;
    }
    // The next round's changes need new images, as after a real flush.
    PageBuffer* p = file.cache.dirtyRing;
    // (A page kept encoded has no other copy.)
    for (std::uint32_t i = 0; i < file.cache.dirtyCount; ++i, p = p->ringNext)
      if (p->tree != nullptr) PageImage().swap(p->image);
  }
}

using RegionsDeathTest = RegionsTest;

TEST_F(RegionsDeathTest, BrokenRequestsAndReferencesEndTheProgram) {
  setRegions({{1, 0, 4}});
  makeRoot(0);
  leaf("", 1, 1);
  page(2, 0);                      // a page without records
  PageBuffer& stray = page(3, 0);  // a page no separator leads to
  insertIntoPage(record("zz"), stray.tree);
  EXPECT_EXIT(makeRoomAbove(file_.header, pages_, 2, 3), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1791");
  EXPECT_EXIT(renumberPage(file_, 2, 9), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1901");
  EXPECT_EXIT(renumberPage(file_, 3, 9), ::testing::ExitedWithCode(kFatalExitStatus),
              "ksfbt line 1904");
}

}  // namespace
}  // namespace quillet::storage
