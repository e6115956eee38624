#include "storage/tree/record_tree.h"

#include <cstring>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/cache/record_cursor.h"
#include "storage/file_damage.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_format.h"
#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/header_sync.h"
#include "storage/tree/page_renumber.h"

namespace quillet::storage {
namespace pf = page_format;
namespace {

std::uint16_t estimateOf(const RecordNode* tree, std::uint8_t level) {
  return static_cast<std::uint16_t>(treeEstimate(tree, level));
}

// The root for a search. A reading-only file whose tree was never created
// reads as empty: creating it would be a change (null then).
PageBuffer* rootForSearch(StorageFile& file) {
  requireHeader(file, tree_error::kHeaderNotSynced);
  if (file.mode.readingOnly && file.header.changeCounter() == 0) return nullptr;
  return &getRoot(file);
}

// Smallest key above `r` in the subtree of `page`.
RecordNode* nextInSubtree(StorageFile& file, PageBuffer& page, const RecordNode& r) {
  if (page.level == 0) return ceilingAboveNode(page.tree, r);
  // Both separators are picked before any child is fetched.
  RecordNode* floor = floorNode(page.tree, r);
  RecordNode* above = ceilingAboveNode(page.tree, r);
  const std::uint8_t level = page.level;
  const std::int32_t aboveNumber = above != nullptr ? above->childPageNumber() : 0;
  if (floor != nullptr)
    if (RecordNode* found = nextInSubtree(file, childPage(file, page, floor), r)) return found;
  return above != nullptr ? nextInSubtree(file, childByNumber(file, level, aboveNumber), r) : nullptr;
}

// Smallest key above `r` in leaf n, searched in its stored image unless the
// leaf is cached decoded. A leaf searched so twice in a row is being walked
// through: it is decoded then, and later steps use its tree.
const RecordNode* nextInLeaf(StorageFile& file, std::int32_t n, const RecordNode& r) {
  PageCache& cache = file.cache;
  const bool walked = cache.imageNextLeaf == n;
  cache.imageNextLeaf.reset();
  if (walked) return ceilingAboveNode(childByNumber(file, 1, n).tree, r);
  // A leaf read just now was checked, its area expanded into the scratch.
  const bool read = findCachedPage(cache, n) == nullptr;
  PageBuffer& leaf = getPageImage(file, n);
  if (leaf.level != 0) fileDamaged(*file.disk, tree_error::kChildLevel);
  if (leaf.tree != nullptr) return ceilingAboveNode(leaf.tree, r);
  RecordNode* found = nullptr;
  if (const int code = nextInPageImage(leaf.image, r.key(), cache.lookupScratch, found, read); code != 0)
    fileDamaged(*file.disk, code);
  cache.lookupResult.reset(found);
  cache.imageNextLeaf = n;
  return found;
}

// nextInSubtree for reading only: leaves are searched by nextInLeaf.
const RecordNode* lookupNextBelow(StorageFile& file, PageBuffer& page, const RecordNode& r) {
  if (page.level == 0) return ceilingAboveNode(page.tree, r);
  RecordNode* floor = floorNode(page.tree, r);
  RecordNode* above = ceilingAboveNode(page.tree, r);
  const std::uint8_t level = page.level;
  const std::int32_t floorNumber = floor != nullptr ? floor->childPageNumber() : 0;
  const std::int32_t aboveNumber = above != nullptr ? above->childPageNumber() : 0;
  if (level == 1) {
    if (floor != nullptr)
      if (const RecordNode* found = nextInLeaf(file, floorNumber, r)) return found;
    // Past the end of a leaf, as a walk through the leaves goes: the next
    // one is decoded for the steps that follow.
    return above != nullptr ? ceilingAboveNode(childByNumber(file, level, aboveNumber).tree, r) : nullptr;
  }
  if (floor != nullptr)
    if (const RecordNode* found = lookupNextBelow(file, childByNumber(file, level, floorNumber), r)) return found;
  return above != nullptr ? lookupNextBelow(file, childByNumber(file, level, aboveNumber), r) : nullptr;
}

// The page at `level` whose range holds `key`.
PageBuffer& pageAtLevel(StorageFile& file, const RecordNode& key, std::uint8_t level) {
  PageBuffer* page = &getRoot(file);
  if (page->level < level) internalError(tree_error::kChildLevel);
  while (page->level > level) page = &childPage(file, *page, floorNode(page->tree, key));
  return *page;
}

// Brings `page` up to date after `record` went into its tree, splitting it
// when it grows beyond its limits.
void noteInserted(StorageFile& file, PageBuffer& page, const RecordNode* record) {
  markModified(page);
  page.sizeEstimate = static_cast<std::uint16_t>(page.sizeEstimate + recordEstimate(*record, page.level));
  splitPage(file, page);
}

// Moves the tree of a root page into a new page below it, leaving the root
// with the one separator of that page. Returns the new page.
PageBuffer& lowerRootContents(StorageFile& file, PageBuffer& root) {
  if (root.level >= kMaxRootLevel) internalError(tree_error::kTreeTooHigh);
  PageBuffer& q = newPage(file, root.level);
  q.tree = root.tree;
  q.sizeEstimate = root.sizeEstimate;
  root.level = static_cast<std::uint8_t>(root.level + 1);
  root.tree = file.cache.sentinel;
  root.sizeEstimate = kEmptyPageEstimate;
  insertSeparator(file, q);
  return q;
}

// Gives separator s the key of its child's new first record, in place: that
// key sorts between s's neighbours, so no record moves and no page splits
// while the levels above still hold their own separators.
void renewSeparator(PageBuffer& page, RecordNode* s, const RecordNode& first,
                    std::vector<PageBuffer*>& grown) {
  RecordNode* renewed = keyCopy(first);
  renewed->childPage = s->childPage;
  detachCursors(page);
  replaceInPage(s, renewed, page.tree);
  page.sizeEstimate = static_cast<std::uint16_t>(page.sizeEstimate + renewed->totalLength - s->totalLength);
  if (renewed->totalLength > s->totalLength) grown.push_back(&page);
  freeRecord(s);
}

// deleteAtLevel without the splits of pages whose separators grew: those are
// collected in `grown` and split once every level has been brought up to date.
void removeAtLevel(StorageFile& file, RecordNode* node, std::uint8_t level, PageBuffer& page,
                   std::vector<PageBuffer*>& grown) {
  if (page.level <= level) {
    removeFromPage(node, page.tree);
    markModified(page);
    page.sizeEstimate = static_cast<std::uint16_t>(page.sizeEstimate - recordEstimate(*node, page.level));
    detachCursors(page);
    return;
  }
  RecordNode* s = floorNode(page.tree, *node);
  PageBuffer& child = childPage(file, page, s);
  removeAtLevel(file, node, level, child, grown);

  const RecordNode* f = firstNode(child.tree);
  if (f != nullptr && compareKeys(*f, *s) <= 0) return;
  markModified(page);
  if (f != nullptr) {
    renewSeparator(page, s, *f, grown);
    return;
  }
  // The child is empty: it goes, with its slot and its separator.
  FilePageMover pages(file);
  freeSlot(file.header, pages, child.pageNumber);
  removeAtLevel(file, s, page.level, page, grown);
  freeRecord(s);
  dropPage(child);
  delete &child;
}

}  // namespace

PageBuffer& getRoot(StorageFile& file) {
  requireHeader(file, tree_error::kHeaderNotSynced);
  if (file.header.changeCounter() == 0) {
    file.header.setChangeCounter(1);
    file.header.setRootPage(newTemporaryNumber(file.cache));
  }
  return getPage(file, file.header.rootPage());
}

RecordNode* findExact(StorageFile& file, const RecordNode& key, PageBuffer*& leaf) {
  leaf = rootForSearch(file);
  if (leaf == nullptr) return nullptr;
  while (leaf->level != 0) leaf = &childPage(file, *leaf, floorNode(leaf->tree, key));
  RecordNode* f = floorNode(leaf->tree, key);
  return f != nullptr && compareKeys(key, *f) <= 0 ? f : nullptr;
}

const RecordNode* lookupRecord(StorageFile& file, const RecordNode& key) {
  PageBuffer* page = rootForSearch(file);
  if (page == nullptr) return nullptr;
  while (page->level > 1) page = &childPage(file, *page, floorNode(page->tree, key));
  if (page->level == 1) {
    const RecordNode* s = floorNode(page->tree, key);
    if (s == nullptr) fileDamaged(*file.disk, tree_error::kNoSeparator);
    // A leaf read just now was checked, its area expanded into the scratch.
    const bool read = findCachedPage(file.cache, s->childPageNumber()) == nullptr;
    PageBuffer& leaf = getPageImage(file, s->childPageNumber());
    if (leaf.level != 0) fileDamaged(*file.disk, tree_error::kChildLevel);
    if (leaf.tree == nullptr) {
      RecordNode* found = nullptr;
      if (const int code = findInPageImage(leaf.image, key.key(), file.cache.lookupScratch, found, read); code != 0)
        fileDamaged(*file.disk, code);
      file.cache.lookupResult.reset(found);
      return found;
    }
    page = &leaf;
  }
  const RecordNode* f = floorNode(page->tree, key);
  return f != nullptr && compareKeys(key, *f) <= 0 ? f : nullptr;
}

RecordNode* findExact(StorageFile& file, const RecordNode& key) {
  PageBuffer* leaf = nullptr;
  return findExact(file, key, leaf);
}

RecordNode* findPrevious(StorageFile& file, const RecordNode& key) {
  // Nothing sorts below the empty key.
  if (key.keyLength == 0) return nullptr;
  PageBuffer* page = rootForSearch(file);
  if (page == nullptr) return nullptr;
  while (page->level != 0) page = &childPage(file, *page, lowerNode(page->tree, key));
  RecordNode* p = lowerNode(page->tree, key);
  return p != nullptr && p->keyLength != 0 ? p : nullptr;
}

RecordNode* findNext(StorageFile& file, const RecordNode& record) {
  if (record.count != 0)
    if (RecordNode* next = inPageSuccessor(const_cast<RecordNode*>(&record))) return next;
  PageBuffer* root = rootForSearch(file);
  return root != nullptr ? nextInSubtree(file, *root, record) : nullptr;
}

const RecordNode* lookupNext(StorageFile& file, const RecordNode& key) {
  PageBuffer* root = rootForSearch(file);
  return root != nullptr ? lookupNextBelow(file, *root, key) : nullptr;
}

void insertRecord(StorageFile& file, RecordNode* record) {
  if (file.mode.readingOnly) internalError(tree_error::kInsertReadingOnly);
  if (record->keyLength > page_format::kMaxKeyLength) internalError(tree_error::kKeyTooLong);
  file.log.modified = true;
  insertAtLevel(file, record, 0);
}

bool insertNewRecord(StorageFile& file, RecordNode* record) {
  if (file.mode.readingOnly) internalError(tree_error::kInsertReadingOnly);
  if (record->keyLength > page_format::kMaxKeyLength) internalError(tree_error::kKeyTooLong);
  PageBuffer& leaf = pageAtLevel(file, *record, 0);
  if (!insertNewIntoPage(record, leaf.tree)) return false;
  file.log.modified = true;
  noteInserted(file, leaf, record);
  return true;
}

RecordNode* findForChange(StorageFile& file, const RecordNode& key) {
  if (file.mode.readingOnly) internalError(tree_error::kInsertReadingOnly);
  PageBuffer* leaf = nullptr;
  RecordNode* found = findExact(file, key, leaf);
  if (found == nullptr) return nullptr;
  markModified(*leaf);
  file.log.modified = true;
  return found;
}

void replaceData(StorageFile& file, const RecordNode& key, std::span<const std::uint8_t> data) {
  if (file.mode.readingOnly) internalError(tree_error::kInsertReadingOnly);
  PageBuffer* leaf = nullptr;
  RecordNode* found = findExact(file, key, leaf);
  if (found != nullptr && found->dataLength() == data.size()) {
    if (!data.empty()) std::memcpy(found->bytes() + found->keyLength, data.data(), data.size());
    markModified(*leaf);
    file.log.modified = true;
    return;
  }
  if (found != nullptr) deleteRecord(file, found);
  insertRecord(file, makeRecord(key.key(), data));
}

void deleteRecord(StorageFile& file, RecordNode* node) {
  if (node == nullptr) return;
  if (file.mode.readingOnly) internalError(tree_error::kDeleteReadingOnly);
  // The empty-key record anchors every search; the tree cannot lose it.
  if (node->keyLength == 0) internalError(tree_error::kEmptyKeyDeleted);
  file.log.modified = true;
  deleteAtLevel(file, node, 0, getRoot(file));
  freeRecord(node);
}

void insertAtLevel(StorageFile& file, RecordNode* record, std::uint8_t level) {
  PageBuffer& page = pageAtLevel(file, *record, level);
  insertIntoPage(record, page.tree);
  noteInserted(file, page, record);
}

void insertSeparator(StorageFile& file, PageBuffer& page) {
  const RecordNode* first = firstNode(page.tree);
  if (first == nullptr) internalError(tree_error::kEmptySeparator);
  RecordNode* s = keyCopy(*first);
  s->setChildPageNumber(page.pageNumber);
  insertAtLevel(file, s, static_cast<std::uint8_t>(page.level + 1));
}

bool splitPage(StorageFile& file, PageBuffer& page) {
  if (!pf::beyondSplitLimits(page.sizeEstimate, page.tree->count)) return false;
  if (page.tree->count < 2) internalError(tree_error::kSplitTooFew);
  detachCursors(page);
  markModified(page);
  PageBuffer* p = &page;
  if (p->pageNumber == file.header.rootPage()) p = &lowerRootContents(file, *p);

  // The smaller keys stay in p, the larger ones move to a new page on its right.
  PageBuffer& q = newPage(file, p->level);
  RecordNode* m = p->tree;
  p->tree = m->left;
  q.tree = m->right;
  if (!isSentinel(p->tree)) p->tree->parent = nullptr;
  if (!isSentinel(q.tree)) q.tree->parent = nullptr;
  insertIntoPage(m, p->tree->count >= q.tree->count ? q.tree : p->tree);
  p->sizeEstimate = estimateOf(p->tree, p->level);
  q.sizeEstimate = estimateOf(q.tree, q.level);
  insertSeparator(file, q);
  splitPage(file, *p);
  splitPage(file, q);
  return true;
}

void deleteAtLevel(StorageFile& file, RecordNode* node, std::uint8_t level, PageBuffer& page) {
  std::vector<PageBuffer*> grown;
  removeAtLevel(file, node, level, page, grown);
  for (PageBuffer* p : grown) splitPage(file, *p);
}

}  // namespace quillet::storage
