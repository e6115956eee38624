// PageCache: the pages of one StorageFile held in memory, the part of the
// file that page_cache.h and clean_pages.h work on.
//
// Invariants:
//  - every cached PageBuffer is in pageHash exactly once and on exactly one
//    ring: one of the three clean rings (decoded leaves, leaves held as
//    their stored image, index pages) when not modified, the dirty ring
//    otherwise; a modified leaf held decoded is also on decodedLeaves;
//  - cleanCount is the length of the three clean rings together, and
//    cleanBytes the sum of cleanLeafBytes, cleanImageBytes and
//    cleanIndexBytes, each the charged memory of its ring's pages;
//  - dirtyCount is the dirty ring's length, decodedDirty decodedLeaves';
//  - useClock only grows while the pages live: a page's lastUse is <= it;
//  - tempPageCounter is the most recently issued temporary page number
//    (0 before the first), so every temporary number in use is >= it;
//  - sentinel is the empty-tree sentinel every page tree here ends in
//    (subtree count 0, links to itself); the file makes and frees it
//    (initStorageFile, freeSentinel), null only outside that span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "storage/cache/page_hash.h"
#include "storage/page/record_node.h"

namespace quillet::storage {

struct PageBuffer;

struct PageCache {
  PageHash pageHash;
  std::uint32_t useClock = 0;
  // Clean rings, head least recently used: decoded leaves, leaves held as
  // their stored image, index pages; with the memory each holds.
  PageBuffer* cleanLeaves = nullptr;
  PageBuffer* cleanImages = nullptr;
  PageBuffer* cleanIndex = nullptr;
  std::size_t cleanLeafBytes = 0;
  std::size_t cleanImageBytes = 0;
  std::size_t cleanIndexBytes = 0;
  std::uint32_t cleanCount = 0;
  std::size_t cleanBytes = 0;
  PageBuffer* dirtyRing = nullptr;  // head: first page to become modified
  std::uint32_t dirtyCount = 0;
  // Modified leaves held decoded, oldest first (clean_pages.h), and how
  // many.
  PageBuffer* decodedLeaves = nullptr;
  std::uint32_t decodedDirty = 0;
  std::int32_t tempPageCounter = 0;
  RecordNode* sentinel = nullptr;
  // Scratch of lookups in stored images, and the record found last.
  std::vector<std::uint8_t> lookupScratch;
  RecordPtr lookupResult;
  // The leaf whose image the last lookupNext searched (record_tree.h).
  std::optional<std::int32_t> imageNextLeaf;
};

}  // namespace quillet::storage
