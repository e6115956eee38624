// The record tree read from a file: pages decoded from disk, and damaged
// files that must end in an internal error rather than a bad tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/endian.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "storage/tree/tree_check.h"
#include "support/scratch_dir.h"
#include "support/tree_helpers.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

// Level 0 is a leaf, whose child numbers are just 0; a higher level is an index page, whose
// records lead to the pages below.
struct PageContent {
  std::uint8_t level;
  std::vector<std::pair<std::string, std::int32_t>> records;  // key, child page (index pages)
};

// The image of one page as the flush writes it: child numbers and home set.
PageImage pageImage(const PageContent& content, std::int32_t number) {
  tree_test::TestPage page;
  for (const auto& [key, child] : content.records) {
    // Only leaf records with a nonempty key get data, which lets a test tell from the data which
    // record it was given.
    page.insert(key, content.level == 0 && !key.empty() ? "data of " + key : "");
    page.find(key)->setChildPageNumber(child);
  }
  PageImage image;
  EXPECT_EQ(encodePageImage(page.root, content.level, static_cast<std::uint16_t>(treeEstimate(page.root, content.level)), image), 0);
  if (content.level != 0) storeChildPageNumbers(image, page.root);
  // The image names the place it belongs to. A search compares this with the place it was read
  // from, so an image built for one number and stored under another is refused.
  setImageHomeAddress(image, pageOffset(static_cast<std::uint32_t>(number)));
  return image;
}

// A file of one-block pages 0..n-1 in region 1, page 0 the root.
std::string fileBytes(const std::vector<PageImage>& pages) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setChangeCounter(1);
  const auto n = static_cast<std::uint32_t>(pages.size());
  h.setRegionEnd(1, n);
  // The larger block sizes get empty regions that start and end at n, so region 1 alone holds
  // pages.
  for (int k = 2; k <= kMaxPageBlocks; ++k) {
    h.setRegionStart(k, n);
    h.setRegionEnd(k, n);
  }
  h.setRootPage(0);
  // Start and end of the log coincide, so the log is empty. This has to follow the region
  // settings, from which dataEnd is worked out.
  h.setLogStart(dataEnd(h));
  h.setLogEnd(dataEnd(h));
  std::string bytes(h.bytes.begin(), h.bytes.end());
  for (const PageImage& p : pages) bytes.append(p.begin(), p.end());
  return bytes;
}

class RecordTreeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { initStorageFile(file_); }
  void open(const std::vector<PageImage>& pages) {
    testing::writeWholeFile(path_, fileBytes(pages));
    ASSERT_EQ(
        openStorageFile(file_, path_.c_str(), nullptr, open_mode::kReadOnly | open_mode::kDenyNone),
        0);
  }
  RecordNode* exact(const std::string& key) {
    RecordPtr probe(tree_test::record(key));
    return findExact(file_, *probe);
  }

  testing::ScratchDir dir_;
  // Needs dir_ to be declared first, as members are initialised in the order of their declaration.
  std::string path_ = dir_.file("tree.ksf");
  StorageFile file_;
};

// Keys below "m" belong to page 1 and the others to page 2. A search for "b" therefore ends on
// page 1, and one for "z" on page 2.
const PageContent kRoot{1, {{"", 1}, {"m", 2}}};
const PageContent kLeft{0, {{"", 0}, {"a", 0}}};
const PageContent kRight{0, {{"m", 0}, {"z", 0}}};

TEST_F(RecordTreeFileTest, PagesAreReadAndDecodedOnDemand) {
  open({pageImage(kRoot, 0), pageImage(kLeft, 1), pageImage(kRight, 2)});
  RecordNode* z = exact("z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(tree_test::dataText(*z), "data of z");
  EXPECT_EQ(exact("b"), nullptr);
  TreeStats stats;
  EXPECT_EQ(checkRecordTree(file_, &stats), "");
  EXPECT_EQ(stats.pages, 3u);
  // Just the leaf records count: "", a, m and z, not the two separators in the root.
  EXPECT_EQ(stats.records, 4u);
  EXPECT_EQ(stats.height, 2u);
}

// Page 1 below kRoot with records "", "c", "f" and "j", its record area
// run-length coded.
PageImage codedLeftLeaf() {
  tree_test::TestPage coded;
  coded.insert("");
  for (const char* key : {"c", "f", "j"}) coded.insert(key, std::string(150, *key));
  PageImage left;
  EXPECT_EQ(encodePageImage(coded.root, 0, static_cast<std::uint16_t>(treeEstimate(coded.root, 0)), left), 0);
  setImageHomeAddress(left, pageOffset(1));
  return left;
}

// A leaf that is not cached is searched in its stored image, coded or
// plain, and stays cached as that image until a change needs its records.
TEST_F(RecordTreeFileTest, LookupsSearchStoredLeavesWithoutDecodingThem) {
  const PageImage left = codedLeftLeaf();
  ASSERT_LT(loadLe16(left.data() + 4), loadLe16(left.data() + 6)) << "the record area is coded";
  open({pageImage(kRoot, 0), left, pageImage(kRight, 2)});
  ASSERT_EQ(findCachedPage(file_.cache, 1), nullptr);

  auto lookup = [&](const char* key) {
    RecordPtr probe(tree_test::record(key));
    const RecordNode* r = lookupRecord(file_, *probe);
    return r == nullptr ? std::string("none") : tree_test::keyText(*r) + "=" + tree_test::dataText(*r);
  };
  EXPECT_EQ(lookup("f"), "f=" + std::string(150, 'f'));
  EXPECT_EQ(lookup("j"), "j=" + std::string(150, 'j'));
  EXPECT_EQ(lookup(""), "=");
  EXPECT_EQ(lookup("z"), "z=data of z");
  for (const char* missing : {"b", "d", "jj", "l", "n"}) EXPECT_EQ(lookup(missing), "none") << missing;
  PageBuffer* leaf = findCachedPage(file_.cache, 1);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->tree, nullptr);
  EXPECT_FALSE(leaf->image.empty());

  RecordNode* c = exact("c");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(leaf->tree, nullptr) << "decoded for a search that returns its node";
  RecordPtr probe(tree_test::record("c"));
  EXPECT_EQ(lookupRecord(file_, *probe), c);
}

// Successor lookups search leaves that are not cached in their stored
// images. A walk through the leaves decodes them: a leaf asked twice in a
// row, and the next leaf when a leaf holds nothing above the key (the keys
// asked first alternate between the leaves and stay inside them).
TEST_F(RecordTreeFileTest, SuccessorLookupsSearchStoredLeavesUntilTheyAreWalked) {
  open({pageImage(kRoot, 0), codedLeftLeaf(), pageImage(kRight, 2)});

  auto next = [&](const char* key) {
    RecordPtr probe(tree_test::record(key));
    const RecordNode* r = lookupNext(file_, *probe);
    return r == nullptr ? std::string("none") : tree_test::keyText(*r);
  };
  auto decoded = [&](std::int32_t n) {
    PageBuffer* leaf = findCachedPage(file_.cache, n);
    return leaf != nullptr && leaf->tree != nullptr;
  };
  const std::pair<const char*, const char*> asked[] = {
      {"b", "c"}, {"m", "z"}, {"c", "f"}, {"z", "none"}, {"", "c"}, {"mm", "z"}, {"f", "j"},
  };
  for (const auto& [key, expected] : asked) EXPECT_EQ(next(key), expected) << key;
  for (std::int32_t n : {1, 2}) {
    ASSERT_NE(findCachedPage(file_.cache, n), nullptr);
    EXPECT_FALSE(decoded(n)) << "leaf " << n;
  }
  EXPECT_EQ(next("c"), "f");
  EXPECT_TRUE(decoded(1)) << "asked twice in a row";
  EXPECT_FALSE(decoded(2));
  EXPECT_EQ(next("jj"), "m");
  EXPECT_TRUE(decoded(2)) << "reached past the end of leaf 1";
  EXPECT_EQ(next("m"), "z");
}

// More pages than the cache keeps clean: pages leave the cache while the
// check and the searches walk the tree.
TEST_F(RecordTreeFileTest, TreesLargerThanTheCacheAreWalkedThroughIt) {
  testing::ScopedCacheBudget tiny(1);
  PageContent root{1, {}};
  std::vector<PageImage> pages(1);
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) {
    const std::string first = i == 0 ? "" : std::string(1, static_cast<char>('a' + i));
    root.records.emplace_back(first, i + 1);
    const std::string second = std::string(1, static_cast<char>('a' + i)) + "z";
    pages.push_back(pageImage(PageContent{0, {{first, 0}, {second, 0}}}, i + 1));
    if (!first.empty()) keys.push_back(first);
    keys.push_back(second);
  }
  pages[0] = pageImage(root, 0);
  open(pages);
  TreeStats stats;
  EXPECT_EQ(checkRecordTree(file_, &stats), "");
  EXPECT_EQ(stats.pages, 21u);
  EXPECT_EQ(stats.records, 40u);
  EXPECT_LE(file_.cache.cleanCount, kRecentTouches + 1);
  std::vector<std::string> scanned;
  RecordPtr start(tree_test::record(""));
  for (RecordNode* n = findNext(file_, *start); n != nullptr; n = findNext(file_, *n))
    scanned.push_back(tree_test::keyText(*n));
  EXPECT_EQ(scanned, keys);
}

TEST_F(RecordTreeFileTest, CheckFindsASlotOutsideTheTree) {
  // Page 3 lies within region 1, but no separator in the root leads to it.
  open({pageImage(kRoot, 0), pageImage(kLeft, 1), pageImage(kRight, 2), pageImage(kRight, 3)});
  EXPECT_EQ(checkRecordTree(file_), "page 3: in region 1 but not in the tree");
}

using RecordTreeFileDeathTest = RecordTreeFileTest;

// Each damage ends a search in an internal error, and the check describes it.
TEST_F(RecordTreeFileDeathTest, DamagedFilesAreReportedNeverTrusted) {
  PageImage misplaced = pageImage(kLeft, 2);  // names page 2's home
  PageImage damaged = pageImage(kLeft, 1);
  damaged[13] = 0x80;  // the first record loses its key length
  struct Case {
    const char* name;
    std::vector<PageImage> pages;
    std::size_t cut;  // bytes taken off the end of the file
    const char* probe;
    const char* report;
    const char* fault;
  } cases[] = {
      {"image of another page", {pageImage(kRoot, 0), misplaced, pageImage(kRight, 2)}, 0, "b", "line 1605",
       "page 1: the image belongs to another page"},
      {"damaged framing", {pageImage(kRoot, 0), damaged, pageImage(kRight, 2)}, 0, "b", "line 1602",
       "page 1: damaged image (internal error 1602)"},
      {"index page that leads to itself", {pageImage(PageContent{1, {{"", 0}}}, 0)}, 0, "b", "line 1021",
       "page 0: reached twice"},
      {"child page number in no region", {pageImage(PageContent{1, {{"", 7}}}, 0)}, 0, "b", "line 1480",
       "page 7: lies in no region"},
      {"file cut inside a page", {pageImage(kRoot, 0), pageImage(kLeft, 1), pageImage(kRight, 2)}, 100, "z",
       "line 2179", "page 2: the file ends inside the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fileBytes(c.pages);
    bytes.resize(bytes.size() - c.cut);
    testing::writeWholeFile(path_, bytes);
    StorageFile file;
    initStorageFile(file);
    ASSERT_EQ(
        openStorageFile(file, path_.c_str(), nullptr, open_mode::kReadOnly | open_mode::kDenyNone),
        0);
    EXPECT_EQ(checkRecordTree(file), c.fault);
    RecordPtr probe(tree_test::record(c.probe));
    EXPECT_DEATH((void)findExact(file, *probe), c.report);
    EXPECT_DEATH((void)lookupRecord(file, *probe), c.report);
    EXPECT_DEATH((void)lookupNext(file, *probe), c.report);
  }
}

}  // namespace
}  // namespace quillet::storage
