// PageBuffer: one page of a StorageFile held in the page cache, with its
// links on the cache's hash and rings (page_cache_state.h).
//
// Invariants while the page is cached: it is in its cache's page hash under
// pageNumber and on one ring, the dirty ring when modified, else the clean
// ring cleanRing names, charged cacheBytes (a modified page has cleanRing
// none and cacheBytes 0); decodedNext is set exactly while it is on the
// ring of modified leaves held decoded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/format.h"
#include "storage/page/page_image.h"

namespace quillet::storage {

struct RecordCursor;
struct RecordNode;
struct PageCache;

// The clean ring a page is on: decoded leaves, leaves kept only as their
// stored image (read for lookups), index pages.
enum class CleanRing : std::uint8_t { none, leaves, images, index };

struct PageBuffer {
  RecordNode* tree = nullptr;  // root of the page's record tree; null until decoded
  PageCache* cache = nullptr;  // the cache holding it
  std::int32_t pageNumber = 0;  // negative: temporary
  PageImage image;              // empty: none
  PageBuffer* hashNext = nullptr;
  PageBuffer* ringNext = nullptr;
  PageBuffer* ringPrev = nullptr;
  std::uint32_t lastUse = 0;
  std::uint32_t created = 0;
  std::uint32_t touches = 0;
  std::uint16_t sizeEstimate = kEmptyPageEstimate;
  bool modified = false;
  std::uint8_t level = 0;
  RecordCursor* cursors = nullptr;  // cursors registered on this page
  // A modified leaf held decoded: its links on the file's ring of them.
  PageBuffer* decodedNext = nullptr;
  PageBuffer* decodedPrev = nullptr;
  // A clean page: the memory charged to the budget, and its ring.
  std::size_t cacheBytes = 0;
  CleanRing cleanRing = CleanRing::none;
};

// Memory a cached page holds, as the cache's budget counts it.
[[nodiscard]] std::size_t pageMemory(const PageBuffer& page);

}  // namespace quillet::storage
