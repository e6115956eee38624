/*
 * Damages a healthy record tree in one way at a time and checks that the tree check names that
 * damage. Each table entry pairs a change, made directly in the cached pages of a new SmallTree,
 * with part of the message it must cause, so no entry affects another. The changes rely on the
 * exact two-leaf shape that SmallTree builds. A second test puts a lone page just over and just
 * under the size limits.
 */
#include "storage/tree/tree_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage/cache/page_cache.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

// A root index page over two leaves: {"", "A"} and {"B", "C"}.
struct SmallTree {
  StorageFile file;
  SmallTree() {
    initStorageFile(file);
    // Three records of about 6000 bytes each do not fit in one page, which forces the split into
    // two leaves.
    for (const char* k : {"A", "B", "C"}) insertRecord(file, tree_test::record(k, std::string(5999, 'x')));
  }
  PageBuffer& root() { return getRoot(file); }
  RecordNode* separator(int i) {
    // Separators count from 0 in key order: 0 has the empty key and leads to the leaf with "A", 1
    // is "B" and leads to the leaf with "B" and "C".
    RecordNode* s = firstNode(root().tree);
    while (i-- > 0) s = inPageSuccessor(s);
    return s;
  }
  PageBuffer& leaf(int i) { return getPage(file, separator(i)->childPageNumber()); }
};

TEST(TreeCheckTest, EachBrokenInvariantIsNamed) {
  struct Case {
    const char* name;
    std::function<void(SmallTree&)> damage;
    const char* fault;
  } cases[] = {
      {"intact", [](SmallTree&) {}, ""},
      {"separator differs from the first key", [](SmallTree& t) { t.separator(1)->bytes()[0] = 'C'; },
       "first key differs from its separator"},
      {"key beyond the next separator", [](SmallTree& t) { lastNode(t.leaf(0).tree)->bytes()[0] = 'Z'; },
       "a key is not below the next separator"},
      {"keys out of order in a page", [](SmallTree& t) { lastNode(t.leaf(1).tree)->bytes()[0] = 'A'; },
       "keys are not strictly ascending"},
      {"size estimate off", [](SmallTree& t) { t.leaf(1).sizeEstimate += 1; },
       "the size estimate does not match the records"},
      {"child at the wrong level", [](SmallTree& t) { t.leaf(1).level = 1; },
       "level does not fall by one below its parent"},
      {"subtree count off", [](SmallTree& t) { t.leaf(1).tree->count += 1; }, "a subtree count is wrong"},
      {"parent link off", [](SmallTree& t) {
         // With two records the leaf's root has one real child, on either side; the sentinel test
         // picks it.
         RecordNode* n = t.leaf(1).tree;
         (isSentinel(n->left) ? n->right : n->left)->parent = nullptr;
       },
       "a child's parent link does not point to its node"},
      {"page reached twice", [](SmallTree& t) { t.separator(1)->childPage = t.separator(0)->childPage; },
       "reached twice"},
      {"page not in the tree", [](SmallTree& t) { (void)newPage(t.file, 0); }, "cached but not in the tree"},
      {"empty page", [](SmallTree& t) {
         // An empty tree is marked by the cache's own sentinel, not by null, so the leaf gets that
         // sentinel once its nodes are freed.
         PageBuffer& leaf = t.leaf(1);
         freePageTree(leaf.tree);
         leaf.tree = t.file.cache.sentinel;
         leaf.sizeEstimate = 13;
       },
       "the page holds no record"},
  };
  for (const Case& c : cases) {
    SmallTree tree;
    c.damage(tree);
    const std::string fault = checkRecordTree(tree.file);
    // An empty c.fault is found in any text at position 0, so this line proves nothing for the
    // intact case. The next one does: it demands an empty report there and a non-empty one for
    // every damaged tree.
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    EXPECT_EQ(fault.empty(), std::string(c.fault).empty()) << c.name;
  }
}

TEST(TreeCheckTest, PageLimitsAreChecked) {
  tree_test::TestPage page;
  // Keys k100 to k120 are equally long, so the records weigh the same: 21 of them are refused, and
  // after one is removed the remaining 20 pass.
  for (int i = 0; i < 21; ++i) page.insert("k" + std::to_string(100 + i), std::string(200, 'x'));
  // The estimate passed in is the true one, so the limit is reported and not a mismatch.
  const auto estimate = static_cast<std::uint16_t>(treeEstimate(page.root, 0));
  EXPECT_EQ(checkPageContents(page.root, 0, estimate), "the page exceeds the size limits");
  page.remove("k100");
  EXPECT_EQ(checkPageContents(page.root, 0, static_cast<std::uint16_t>(treeEstimate(page.root, 0))), "");
}

}  // namespace
}  // namespace quillet::storage
