/*
 * Checks a record tree page by page and reports the first fault as text. checkRecordTree brings
 * the header up to date, then TreeWalk::visit descends from the root, taking a view of each page,
 * running checkPageContents on it and comparing its keys with the bounds handed down by the
 * parent. The descent fills the set of visited page numbers, which checkReachability then compares
 * with the cache and the regions, so that step has to come last and needs a descent without fault.
 * Pages not held as trees are decoded into nodes the view owns.
 */
#include "storage/tree/tree_check.h"

#include <cstddef>
#include <set>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/endian.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/page_format.h"
#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/page/regions.h"
#include "storage/storage_file.h"
#include "storage/tree/header_sync.h"

namespace quillet::storage {
namespace pf = page_format;
namespace {

// Walks the subtree in key order; `prev` is the last node visited.
std::string checkSubtree(const RecordNode* t, const RecordNode* sentinel, const RecordNode*& prev) {
  if (t == sentinel) return {};
  if (isSentinel(t)) return "a node links to a second empty-tree sentinel";
  for (const RecordNode* child : {t->left, t->right})
    if (child != sentinel && child->parent != t) return "a child's parent link does not point to its node";
  if (std::string e = checkSubtree(t->left, sentinel, prev); !e.empty()) return e;
  // Comparing with the in-order predecessor is enough, as strict ascent between neighbours holds
  // for all pairs; >= 0 refuses duplicates too.
  if (prev != nullptr && compareKeys(*prev, *t) >= 0) return "keys are not strictly ascending";
  prev = t;
  if (std::string e = checkSubtree(t->right, sentinel, prev); !e.empty()) return e;
  // Checked after both subtrees, so the children's counts are already proven. With the sentinel's
  // count of 0, a node without children must have 1.
  if (t->count != t->left->count + t->right->count + 1) return "a subtree count is wrong";
  return {};
}

const RecordNode* findSentinel(const RecordNode* t) {
  while (!isSentinel(t)) t = t->left;
  return t;
}

using Key = std::vector<std::uint8_t>;

Key keyOf(const RecordNode& r) { return Key(r.key().begin(), r.key().end()); }

// A page as the check sees it: the cached tree, or one decoded from the file
// for the check alone (so that damage is reported instead of raised, and the
// cache is left as it was).
struct PageView {
  RecordNode* tree = nullptr;
  std::uint8_t level = 0;
  std::uint16_t sizeEstimate = 0;
  // Set only when the nodes were decoded for this view; it stays null for a cached tree, which
  // belongs to the cache and must not be freed here.
  RecordNode* owned = nullptr;
  PageView() = default;
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;
  ~PageView() { freePageTree(owned); }
};

std::string readPage(StorageFile& file, std::int32_t n, PageView& view) {
  if (PageBuffer* cached = findCachedPage(file.cache, n); cached != nullptr && cached->tree != nullptr) {
    view.tree = cached->tree;
    view.level = cached->level;
    view.sizeEstimate = cached->sizeEstimate;
    return {};
  }
  // A modified page kept encoded exists only in memory.
  if (PageBuffer* cached = findCachedPage(file.cache, n); cached != nullptr && cached->modified && !cached->image.empty()) {
    DecodedPage decoded;
    if (const int code = decodePageImage(cached->image, file.cache.sentinel, decoded); code != 0)
      return "damaged image (internal error " + std::to_string(code) + ")";
    view.tree = view.owned = decoded.tree;
    view.level = decoded.level;
    view.sizeEstimate = decoded.sizeEstimate;
    return {};
  }
  // visit has called checkReference first, so a number that is not negative has a size class of at
  // least 1 here.
  const std::uint32_t length = static_cast<std::uint32_t>(sizeClassOf(file.header, n)) * kBlockSize;
  PageImage image(length);
  if (readBlocks(*file.disk, readPosition(file.log, pageOffset(static_cast<std::uint32_t>(n))), length, image.data()) != length)
    return "the file ends inside the page";
  if (loadLe32(image.data() + pf::kHomeAddressOffset) != pageOffset(static_cast<std::uint32_t>(n)))
    return "the image belongs to another page";
  // Rounding allows for slack in the last block, while an image that belongs in a region of
  // another size class is refused.
  if (roundToBlock(imageStoredSize(image)) != length) return "the image is not as long as its region's pages";
  DecodedPage decoded;
  if (const int code = decodePageImage(image, file.cache.sentinel, decoded); code != 0)
    return "damaged image (internal error " + std::to_string(code) + ")";
  view.tree = view.owned = decoded.tree;
  view.level = decoded.level;
  view.sizeEstimate = decoded.sizeEstimate;
  return {};
}

class TreeWalk {
 public:
  TreeWalk(StorageFile& file, TreeStats& stats) : file_(file), stats_(stats) {}

  // Checks the subtree of page `number`, whose keys must lie in [low, high)
  // (no upper bound when high is null), at `level` (-1: any, for the root).
  std::string visit(std::int32_t number, int level, const Key& low, const Key* high) {
    const std::string where = "page " + std::to_string(number) + ": ";
    // Inserting before the page is read makes a cycle or a page shared by two parents end at its
    // second visit, so the recursion ends.
    if (!visited_.insert(number).second) return where + "reached twice";
    if (std::string e = checkReference(number); !e.empty()) return where + e;
    PageView page;
    if (std::string e = readPage(file_, number, page); !e.empty()) return where + e;
    if (level >= 0 && page.level != level) return where + "level does not fall by one below its parent";
    if (std::string e = checkPageContents(page.tree, page.level, page.sizeEstimate); !e.empty())
      return where + e;
    if (isSentinel(page.tree)) return where + "the page holds no record";
    if (level < 0) stats_.height = static_cast<std::size_t>(page.level) + 1;
    // The sentinel test above guarantees a first node. For the root the low bound is the empty
    // key, so the leftmost page on each level must start with the empty key.
    const RecordNode& first = *firstNode(page.tree);
    // invariant: a separator's key is the smallest key of its child's subtree
    if (compareKeys(first.key(), low) != 0) return where + "first key differs from its separator";
    // Keys ascend within the page, so testing the last one covers them all.
    if (high != nullptr && compareKeys(lastNode(page.tree)->key(), *high) >= 0)
      return where + "a key is not below the next separator";
    ++stats_.pages;
    if (page.level == 0) {
      // invariant: the leftmost leaf starts with the empty-key record
      if (first.keyLength == 0 && first.dataLength() != 0) return where + "the empty-key record has data";
      stats_.records += page.tree->count;
      return {};
    }
    const int childLevel = page.level - 1;
    for (RecordNode* sep = firstNode(page.tree); sep != nullptr; sep = inPageSuccessor(sep)) {
      RecordNode* next = inPageSuccessor(sep);
      const Key nextKey = next != nullptr ? keyOf(*next) : Key{};
      // Each separator's key opens its child's range and the next one's key closes it, the last
      // child taking over this page's bound. Separators "", "g" and "p" under a high of "t" give
      // ["", "g"), ["g", "p") and ["p", "t").
      if (std::string e = visit(sep->childPageNumber(), childLevel, keyOf(*sep), next != nullptr ? &nextKey : high);
          !e.empty())
        return e;
    }
    return {};
  }

  // Every cached page and every slot of every region must have been reached.
  std::string checkReachability() const {
    for (PageBuffer* bucket : file_.cache.pageHash.buckets())
      for (PageBuffer* p = bucket; p != nullptr; p = p->hashNext)
        if (visited_.count(p->pageNumber) == 0)
          return "page " + std::to_string(p->pageNumber) + ": cached but not in the tree";
    // Region k is laid out in slots of k pages, so the loop moves by k: a region 3 from page 10 up
    // to 19 has slots at 10, 13 and 16.
    for (int k = 1; k <= kMaxPageBlocks; ++k)
      for (std::uint32_t n = file_.header.regionStart(k); n < file_.header.regionEnd(k); n += k)
        if (visited_.count(static_cast<std::int32_t>(n)) == 0)
          return "page " + std::to_string(n) + ": in region " + std::to_string(k) + " but not in the tree";
    return {};
  }

 private:
  // A page number must name a cached temporary page or a slot of a region.
  std::string checkReference(std::int32_t number) const {
    if (number < 0) return findCachedPage(file_.cache, number) != nullptr ? "" : "temporary page not in memory";
    const int k = sizeClassOf(file_.header, number);
    if (k == 0) return "lies in no region";
    // With region 3 starting at page 10, page 13 passes (3 % 3 = 0) and page 14 fails (4 % 3 = 1).
    if ((static_cast<std::uint32_t>(number) - file_.header.regionStart(k)) % k != 0)
      return "not at a slot of region " + std::to_string(k);
    return {};
  }

  StorageFile& file_;
  TreeStats& stats_;
  std::set<std::int32_t> visited_;
};

}  // namespace

std::string checkRecordTree(StorageFile& file, TreeStats* stats) {
  TreeStats local;
  TreeStats& out = stats != nullptr ? *stats : local;
  out = TreeStats{};
  // The root page and region bounds used below come from the header, so it is synced before
  // anything is read from it.
  if (const int sync = syncTreeHeader(file); sync != 0)
    return sync == kInvalidHeader ? "the file header is not valid" : "the file stayed locked by another process";
  if (file.header.changeCounter() == 0) return {};
  const std::int32_t root = file.header.rootPage();
  TreeWalk walk(file, out);
  if (std::string e = walk.visit(root, -1, Key{}, nullptr); !e.empty()) return e;
  return walk.checkReachability();
}

std::string checkPageTree(const RecordNode* tree) {
  if (tree == nullptr) return "the page has no tree";
  const RecordNode* sentinel = findSentinel(tree);
  // invariant: the sentinel has count 0 and links to itself
  if (sentinel->left != sentinel || sentinel->right != sentinel)
    return "the empty-tree sentinel does not link to itself";
  if (!isSentinel(tree) && tree->parent != nullptr) return "the tree root has a parent";
  const RecordNode* prev = nullptr;
  return checkSubtree(tree, sentinel, prev);
}

std::string checkPageContents(const RecordNode* tree, std::uint8_t level, std::uint16_t sizeEstimate) {
  // The tree comes first, since the estimate and the count tested below mean something only for a
  // sound tree.
  if (std::string e = checkPageTree(tree); !e.empty()) return e;
  if (sizeEstimate != treeEstimate(tree, level)) return "the size estimate does not match the records";
  // invariant: pages are split until they meet both size limits
  if (pf::beyondSplitLimits(sizeEstimate, tree->count))
    return "the page exceeds the size limits";
  return {};
}

}  // namespace quillet::storage
