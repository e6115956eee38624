/*
 * Keeps the cache's clean rings and its ring of decoded modified leaves in step with their counts
 * and byte totals. touchClean records the chosen ring and the charge in the page, so that
 * unlinkClean can undo exactly those.
 */
#include "storage/cache/page_ring.h"

#include <cstddef>

#include "storage/cache/page_cache_state.h"

namespace quillet::storage {

namespace {

struct Ring {
  PageBuffer*& head;
  std::size_t& bytes;
};

Ring ringOf(PageCache& cache, CleanRing which) {
  switch (which) {
    case CleanRing::index: return {cache.cleanIndex, cache.cleanIndexBytes};
    case CleanRing::images: return {cache.cleanImages, cache.cleanImageBytes};
    default: return {cache.cleanLeaves, cache.cleanLeafBytes};
  }
}

CleanRing ringFor(const PageBuffer& page) {
  // Level is tested first: an index page held only as an image still goes to the index ring.
  if (page.level != 0) return CleanRing::index;
  return page.tree != nullptr ? CleanRing::leaves : CleanRing::images;
}

}  // namespace

void linkDecodedLeaf(PageCache& cache, PageBuffer& page) {
  // A lone page links to itself, so a null link means it is off the ring.
  if (page.decodedNext != nullptr) return;
  ringAppend<&PageBuffer::decodedNext, &PageBuffer::decodedPrev>(cache.decodedLeaves, page);
  ++cache.decodedDirty;
}

void unlinkDecodedLeaf(PageCache& cache, PageBuffer& page) {
  if (page.decodedNext == nullptr) return;
  ringUnlink<&PageBuffer::decodedNext, &PageBuffer::decodedPrev>(cache.decodedLeaves, page);
  --cache.decodedDirty;
}

void touchClean(PageCache& cache, PageBuffer& page) {
  ++cache.useClock;
  page.lastUse = cache.useClock;
  ++page.touches;
  page.cleanRing = ringFor(page);
  page.cacheBytes = pageMemory(page);
  Ring ring = ringOf(cache, page.cleanRing);
  ringAppend(ring.head, page);
  ring.bytes += page.cacheBytes;
  ++cache.cleanCount;
  cache.cleanBytes += page.cacheBytes;
}

void unlinkClean(PageCache& cache, PageBuffer& page) {
  Ring ring = ringOf(cache, page.cleanRing);
  ringUnlink(ring.head, page);
  // Gives back the charge taken at the touch, not the present size: an image charged 4000 and
  // since decoded to 9000 subtracts 4000, and the next touch adds 9000.
  ring.bytes -= page.cacheBytes;
  --cache.cleanCount;
  cache.cleanBytes -= page.cacheBytes;
  page.cacheBytes = 0;
  page.cleanRing = CleanRing::none;
}

}  // namespace quillet::storage
