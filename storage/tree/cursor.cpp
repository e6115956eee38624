#include "storage/tree/cursor.h"

#include "storage/cache/page_cache.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/header_sync.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

namespace {

constexpr int kErrInsertReadingOnly = 226;
constexpr int kErrInsertHeader = 227;
constexpr int kErrCurrentHeader = 251;
constexpr int kErrNextHeader = 252;
constexpr int kErrDeleteBackParent = 295;
constexpr int kErrMarkReadingOnly = 332;
constexpr int kErrDeleteReadingOnly = tree_error::kDeleteReadingOnly;
constexpr int kRecordEstimateExtra = 5;  // flag byte and the two lengths

void unregister(RecordCursor& cursor) {
  RecordCursor** link = &cursor.page->cursors;
  while (*link != nullptr && *link != &cursor) link = &(*link)->next;
  if (*link == &cursor) *link = cursor.next;
  cursor.page = nullptr;
  cursor.next = nullptr;
}

void registerOn(RecordCursor& cursor, PageBuffer& page) {
  cursor.page = &page;
  cursor.next = page.cursors;
  page.cursors = &cursor;
}

// Whether `record` may go straight into the cursor's page: its key lies
// above the current record and below the record that follows it in the
// whole tree.  Looking beyond the page may evict the page; the cursor is
// then detached and the answer is no.
bool fitsJustAbove(RecordCursor& cursor, const RecordNode& record) {
  RecordNode* current = cursor.current;
  if (current == nullptr || compareKeys(record, *current) <= 0) return false;
  const RecordNode* next = inPageSuccessor(current);
  if (next == nullptr) {
    // Search by a private key copy: the page may leave the cache meanwhile.
    RecordPtr key(keyCopy(*current));
    next = findNext(*cursor.file, *key);
    if (cursor.page == nullptr) return false;
  }
  return next == nullptr || compareKeys(record, *next) < 0;
}

// Removes r, which has an in-page predecessor, from its page tree.
void unlinkFromPage(PageBuffer& page, RecordNode* r) {
  RecordNode* x = removalReplacement(r);
  RecordNode* parent = r->parent;
  if (parent == nullptr) {
    page.tree = x;
    if (!isSentinel(x)) x->parent = nullptr;
    return;
  }
  if (parent->left == r) {
    parent->left = x;
  } else if (parent->right == r) {
    parent->right = x;
  } else {
    internalError(kErrDeleteBackParent);
  }
  if (!isSentinel(x)) x->parent = parent;
  for (RecordNode* a = parent; a != nullptr; a = a->parent) --a->count;
}

}  // namespace

void cursorInit(RecordCursor& cursor, StorageFile& file) {
  cursor.file = &file;
  cursor.page = nullptr;
  cursor.next = nullptr;
  cursor.current = nullptr;
}

void cursorSet(RecordCursor& cursor, RecordNode* record, bool insert) {
  if (cursor.page != nullptr) {
    unregister(cursor);
  } else {
    freeRecord(cursor.current);
  }
  cursor.current = nullptr;
  if (insert) {
    insertRecord(*cursor.file, record);
    cursor.current = keyCopy(*record);
  } else {
    cursor.current = record;
  }
}

void cursorReset(RecordCursor& cursor) { cursorSet(cursor, nullptr, false); }

RecordNode* cursorCurrent(RecordCursor& cursor) {
  requireHeader(*cursor.file, kErrCurrentHeader);
  if (cursor.page == nullptr) {
    if (cursor.current == nullptr) return nullptr;
    PageBuffer* leaf = nullptr;
    RecordNode* found = findExact(*cursor.file, *cursor.current, leaf);
    freeRecord(cursor.current);
    cursor.current = found;
    // A reader of a file whose tree was never made finds no leaf: the
    // cursor stays detached and sees no record.
    if (leaf != nullptr) registerOn(cursor, *leaf);
  }
  if (cursor.current != nullptr && cursor.current->keyLength == 0) cursor.current = nullptr;
  return cursor.current;
}

RecordNode* cursorInsert(RecordCursor& cursor, RecordNode* record) {
  StorageFile& file = *cursor.file;
  if (file.mode.readingOnly) internalError(kErrInsertReadingOnly);
  requireHeader(file, kErrInsertHeader);
  if (cursor.page == nullptr || !fitsJustAbove(cursor, *record)) {
    insertRecord(file, record);
    cursorSet(cursor, keyCopy(*record), false);
    return cursorCurrent(cursor);
  }
  PageBuffer& page = *cursor.page;
  insertIntoPage(record, page.tree);
  markModified(page);
  file.log.modified = true;
  page.sizeEstimate = static_cast<std::uint16_t>(page.sizeEstimate + record->totalLength + kRecordEstimateExtra);
  if (!splitPage(file, page)) {
    cursor.current = record;
    return record;
  }
  cursorSet(cursor, keyCopy(*record), false);
  return cursorCurrent(cursor);
}

void cursorDeleteBack(RecordCursor& cursor) {
  StorageFile& file = *cursor.file;
  if (cursor.page == nullptr || cursor.current == nullptr) return;
  if (file.mode.readingOnly) internalError(kErrDeleteReadingOnly);
  PageBuffer& page = *cursor.page;
  RecordNode* r = cursor.current;
  // The page is about to change; as a modified page it stays cached while
  // the searches below run, and r with it.
  markModified(page);
  file.log.modified = true;
  RecordNode* p = inPagePredecessor(r);
  if (p == nullptr) {
    RecordNode* q = findPrevious(file, *r);
    cursorSet(cursor, keyCopy(q != nullptr ? *q : *file.cache.sentinel), false);
    deleteRecord(file, r);
    return;
  }
  cursor.current = p;
  page.sizeEstimate = static_cast<std::uint16_t>(page.sizeEstimate - (r->totalLength + kRecordEstimateExtra));
  // Other cursors may stand on r; they find their records again by key.
  unregister(cursor);
  detachCursors(page);
  registerOn(cursor, page);
  unlinkFromPage(page, r);
  freeRecord(r);
}

void cursorMarkChanged(RecordCursor& cursor) {
  StorageFile& file = *cursor.file;
  if (file.mode.readingOnly) internalError(kErrMarkReadingOnly);
  if (cursor.page == nullptr) return;
  markModified(*cursor.page);
  file.log.modified = true;
}

const RecordNode* cursorNext(RecordCursor& cursor, const RecordNode& key) {
  // The header sync drops the cache when the file changed behind us, which
  // detaches the cursor: a registered cursor stands on a current leaf.
  requireHeader(*cursor.file, kErrNextHeader);
  // A step on from the record found last is a walk: the cursor stands on
  // that record's leaf again (decoding it), and the steps after it stay there.
  if (cursor.page == nullptr && cursor.current != nullptr && compareKeys(key, *cursor.current) == 0)
    (void)cursorCurrent(cursor);
  if (cursor.page != nullptr && cursor.current != nullptr && compareKeys(key, *cursor.current) >= 0) {
    // Leaves hold disjoint key ranges, so the in-page successor of a record
    // at or below `key` is the tree's successor once it lies above `key`.
    RecordNode* next = inPageSuccessor(cursor.current);
    if (next != nullptr && compareKeys(*next, key) > 0) {
      cursor.current = next;
      return next;
    }
  }
  // Off the leaf, or no walk: the lookup for reading, which searches leaves
  // not cached decoded in their stored images. The cursor keeps the key found.
  const RecordNode* found = lookupNext(*cursor.file, key);
  cursorSet(cursor, found != nullptr ? keyCopy(*found) : nullptr, false);
  return found;
}

}  // namespace quillet::storage
