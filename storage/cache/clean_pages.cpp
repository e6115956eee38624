#include "storage/cache/clean_pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "storage/cache/page_buffer.h"
#include "storage/cache/page_cache_state.h"
#include "storage/cache/page_release.h"
#include "storage/cache/page_ring.h"
#include "storage/page/record_node.h"

namespace quillet::storage {
namespace {

std::size_t budgetSet = 0;

// Modified leaves held decoded: one per this many bytes of the budget.
constexpr std::size_t kDirtyPageShare = 8192;
constexpr int kEncodeSteps = 4;

std::size_t environmentBudget() {
  static const std::size_t fromEnvironment = [] {
    const char* text = std::getenv("QUILLET_PAGE_CACHE");
    return text != nullptr ? parseCacheBudget(text) : 0;
  }();
  return fromEnvironment;
}

// The least recently used page of a ring unless it is among the pages in use.
PageBuffer* evictable(const PageCache& cache, PageBuffer* ring) {
  if (ring == nullptr || cache.useClock - ring->lastUse < kRecentTouches) return nullptr;
  return ring;
}

}  // namespace

std::size_t parseCacheBudget(const char* text) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text) return 0;
  int shift = 0;
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
    case '\0': break;
    default: return 0;
  }
  if (shift != 0 && end[1] != '\0') return 0;
  if (n > (~0ULL >> (shift + 1))) return 0;
  return static_cast<std::size_t>(n << shift);
}

std::size_t pageCacheBudget() {
  if (budgetSet != 0) return budgetSet;
  const std::size_t e = environmentBudget();
  return e != 0 ? e : kDefaultCacheBudget;
}

void setPageCacheBudget(std::size_t bytes) { budgetSet = bytes; }

std::size_t modifiedMemory(const PageCache& cache) {
  std::size_t bytes = 0;
  const PageBuffer* page = cache.dirtyRing;
  for (std::uint32_t i = 0; i < cache.dirtyCount && page != nullptr; ++i, page = page->ringNext)
    bytes += pageMemory(*page);
  return bytes;
}

// Decoded leaves are held to this share of the budget: a scan decodes leaf
// after leaf, and memory used again soon is faster than memory left cold.
// Leaves held as images, which lookups use, are small and take the rest.
// Modified leaves beyond a number the budget allows are kept encoded once
// idle, so that a large commit holds the records of the pages it is filling
// rather than of every page it filled. A few steps of the dirty ring each
// time spread the work.
void encodeIdleLeaves(PageCache& cache, std::int32_t rootPage, std::size_t budget) {
  const std::size_t limit = std::max<std::size_t>(16, budget / kDirtyPageShare);
  if (cache.decodedDirty <= limit) return;
  // Idle: untouched while the decoded ones could each have been touched
  // four times.
  const std::uint32_t idle = static_cast<std::uint32_t>(std::min<std::size_t>(4 * limit, 1u << 30));
  for (int step = 0; step < kEncodeSteps && cache.decodedDirty > limit; ++step) {
    PageBuffer* page = cache.decodedLeaves;
    if (page->level == 0 && page->tree != nullptr && page->tree->count != 0 &&
        page->pageNumber != rootPage && cache.useClock - page->lastUse > idle) {
      keepEncoded(*page);
    } else {
      // In use, or an index page now: to the end of the line, and no more
      // this time (a ring of pages all in use is not walked again and again).
      unlinkDecodedLeaf(cache, *page);
      linkDecodedLeaf(cache, *page);
      return;
    }
  }
}

void trimCache(PageCache& cache, std::int32_t rootPage) {
  const std::size_t budget = pageCacheBudget();
  encodeIdleLeaves(cache, rootPage, budget);
  while (true) {
    PageBuffer* page = nullptr;
    if (cache.cleanLeafBytes > budget / 8) page = evictable(cache, cache.cleanLeaves);
    if (page == nullptr) {
      if (cache.cleanBytes <= budget) return;
      const bool indexFirst = (cache.cleanLeaves == nullptr && cache.cleanImages == nullptr) ||
                              cache.cleanIndexBytes > budget / 8 * 7;
      for (PageBuffer* ring : indexFirst ? std::array{cache.cleanIndex, cache.cleanLeaves, cache.cleanImages}
                                         : std::array{cache.cleanLeaves, cache.cleanImages, cache.cleanIndex})
        if ((page = evictable(cache, ring)) != nullptr) break;
      if (page == nullptr) return;
    }
    dropPage(*page);
    delete page;
  }
}

}  // namespace quillet::storage
