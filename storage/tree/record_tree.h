// The record tree: every record of a file in one B-tree ordered by key.
// Leaf pages (level 0) hold the records; index pages hold separators, each a
// key plus the number of the child page it leads to.
//
// Invariants (checked by checkRecordTree, tree_check.h):
//   1. the header names the root page; the root keeps its number (but for
//      moves between regions) and the tree never becomes lower;
//   2. a separator's key equals the smallest key of its child's subtree, and
//      each child is exactly one level below its parent;
//   3. the tree holds the empty-key record (no key, no data), so the first
//      separator of every page on the leftmost path has the empty key and
//      every search key has a greatest record <= it at each level;
//   4. keys are unique in the whole tree;
//   5. after every change each page has size estimate <= 15094, and <= 4096
//      or at most 20 records. Empty pages are removed with their separator.
//
// A deletion renews a separator whose child lost its first record in place
// (the new key sorts between the old one's neighbours) and splits the pages
// that grew only once every level is up to date, so no step loses sight of a
// separator that a split moved to another page.
//
// Splits of pages whose separators are too long to share an index page can
// push the same separators back into the root after every root split; the
// root's level cap turns that endless growth into an internal error.
//
// Nodes returned by the searches belong to cached pages: valid until the
// caller's next engine call.
#pragma once

#include <cstdint>
#include <span>

#include "storage/tree/child_page.h"

namespace quillet::storage {

struct PageBuffer;
struct RecordNode;
struct StorageFile;

// Internal-error codes of the tree beyond the numbered checks (the descent's
// own in child_page.h).
namespace tree_error {
inline constexpr int kEmptySeparator = 1022;    // a separator asked for a page without records
inline constexpr int kTreeTooHigh = 1023;       // the root would rise above kMaxRootLevel
inline constexpr int kKeyTooLong = 1205;        // insertRecord of a key beyond page_format::kMaxKeyLength
inline constexpr int kEmptyKeyDeleted = 1215;   // deleteRecord of the empty-key record
inline constexpr int kHeaderNotSynced = 1008;   // the header could not be read before a tree access
inline constexpr int kInsertReadingOnly = 1204; // insertRecord or replaceData on a file opened for reading
inline constexpr int kDeleteReadingOnly = 1213; // deleteRecord (or a cursor's delete) on such a file
inline constexpr int kSplitTooFew = 1374;       // a page over its limits with fewer than two records
}  // namespace tree_error

// Each root split adds a level; a real tree stays far below this.
inline constexpr std::uint8_t kMaxRootLevel = 40;

// The root page, creating the tree (with its empty-key record) on first use.
PageBuffer& getRoot(StorageFile& file);

// The record with key equal to `key`'s, or null; `leaf` receives its leaf
// page (also when none was found; null when a reading-only file has no tree).
[[nodiscard]] RecordNode* findExact(StorageFile& file, const RecordNode& key);
[[nodiscard]] RecordNode* findExact(StorageFile& file, const RecordNode& key, PageBuffer*& leaf);
// The record with key equal to `key`'s, or null, for reading only: it may
// be a copy held by the file rather than a node of a page (a leaf that is not
// cached is searched in its stored image, not decoded). Valid until the
// next engine call; not for deleteRecord.
[[nodiscard]] const RecordNode* lookupRecord(StorageFile& file, const RecordNode& key);
// The record with the greatest key below `key`'s, never the empty-key record.
[[nodiscard]] RecordNode* findPrevious(StorageFile& file, const RecordNode& key);
// The record with the smallest key above `record`'s. When `record` is a node
// of a cached page, its in-page successor is tried first.
[[nodiscard]] RecordNode* findNext(StorageFile& file, const RecordNode& record);

// The record with the smallest key above `key`'s, for reading only, as
// lookupRecord: leaves that are not cached are searched in their images.
[[nodiscard]] const RecordNode* lookupNext(StorageFile& file, const RecordNode& key);

// Gives the record with `key`'s key the bytes `data`: in place when the
// length stays, else by deleting and inserting it; inserts it when there is
// none. Reading-only mode is tree_error::kInsertReadingOnly.
void replaceData(StorageFile& file, const RecordNode& key, std::span<const std::uint8_t> data);
// Inserts a fresh record (it becomes the engine's); an equal key already in
// the tree is kErrEqualKeyInPage (page_tree.h), reading-only mode
// kInsertReadingOnly, a key longer than page_format::kMaxKeyLength kKeyTooLong.
void insertRecord(StorageFile& file, RecordNode* record);
// insertRecord unless a record with the same key is stored: false then, and
// `record` stays the caller's. One descent of the tree for both.
[[nodiscard]] bool insertNewRecord(StorageFile& file, RecordNode* record);
// The record with `key`'s key, its leaf marked modified, for its data bytes
// to be changed in place (the length stays); null when there is none.
// Reading-only mode is tree_error::kInsertReadingOnly.
[[nodiscard]] RecordNode* findForChange(StorageFile& file, const RecordNode& key);
// Removes a node returned by a find or cursor and frees it; null does
// nothing; reading-only mode is kDeleteReadingOnly.
void deleteRecord(StorageFile& file, RecordNode* node);

// Steps shared with the cache, flush and cursors.
void insertAtLevel(StorageFile& file, RecordNode* record, std::uint8_t level);
void insertSeparator(StorageFile& file, PageBuffer& page);
void deleteAtLevel(StorageFile& file, RecordNode* node, std::uint8_t level, PageBuffer& page);
// Splits the page while it is beyond the size limits; true when it split.
bool splitPage(StorageFile& file, PageBuffer& page);

}  // namespace quillet::storage
