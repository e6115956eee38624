#include "storage/cache/page_ring.h"

#include "storage/cache/page_cache_state.h"

namespace quillet::storage {

void linkDecodedLeaf(PageCache& cache, PageBuffer& page) {
  if (page.decodedNext != nullptr) return;
  ringAppend<&PageBuffer::decodedNext, &PageBuffer::decodedPrev>(cache.decodedLeaves, page);
  ++cache.decodedDirty;
}

void unlinkDecodedLeaf(PageCache& cache, PageBuffer& page) {
  if (page.decodedNext == nullptr) return;
  ringUnlink<&PageBuffer::decodedNext, &PageBuffer::decodedPrev>(cache.decodedLeaves, page);
  --cache.decodedDirty;
}

}  // namespace quillet::storage
