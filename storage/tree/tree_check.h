// Consistency checks of pages and of the whole record tree. Each returns an
// empty string when everything holds, else a description of the first fault.
// Tests and the file checker call the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::storage {

struct RecordNode;
struct StorageFile;

// The in-page tree invariants (see page_tree.h): counts, parent links,
// strictly ascending keys.
[[nodiscard]] std::string checkPageTree(const RecordNode* tree);

// checkPageTree plus the size estimate (exact for a page in memory) and the
// page size limits every page meets after a change.
[[nodiscard]] std::string checkPageContents(const RecordNode* tree, std::uint8_t level,
                                            std::uint16_t sizeEstimate);

struct TreeStats {
  std::size_t pages = 0;
  std::size_t records = 0;  // in leaves, the empty-key record included
  std::size_t height = 0;   // levels; 0 for a tree never created
};

// Every page as above, plus the tree invariants of record_tree.h: levels
// falling by one toward the leaves, separators equal to their child's first
// key, every key of a subtree below the next separator, no empty page, the
// empty-key record first, no page reached twice, every cached page and every
// region slot reached. Cached pages are checked as they are in memory; the
// others are read and decoded for the check alone, so that a damaged file is
// described rather than ending the program, and the cache stays as it was.
// A file whose tree was never created passes with empty stats.
[[nodiscard]] std::string checkRecordTree(StorageFile& file, TreeStats* stats = nullptr);

}  // namespace quillet::storage
