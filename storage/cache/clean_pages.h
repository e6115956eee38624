// The clean pages of a StorageFile, kept within a memory budget.
//
// Clean pages sit on three rings in least-recently-used order: decoded
// leaves, leaves held only as their stored image, and index pages.
// Trimming evicts decoded leaves while they take over an eighth of the
// budget, then the least recently used leaf of either kind; index pages go
// only when no leaf can, or when they alone take more than seven eighths
// of the budget. A full scan therefore cycles through the
// leaves without pushing out the index level that every search descends
// through. A page among the kRecentTouches most recently touched is never
// evicted: callers hold the few pages of one descent across getPage.
//
// The budget counts what a page holds in memory: its image (a leaf read
// only for a lookup keeps just its stored image) or its decoded records.
// It applies to each open file; modified pages are not counted and never
// evicted. Modified leaves are held decoded up to one per 8 KB of the
// budget, about the budget's worth of records; beyond that, those idle
// longest are kept as their images (a large commit fills page after page
// and seldom comes back to one), so that a transaction holds little more
// than the stored form of what it changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::storage {

struct PageCache;

inline constexpr std::size_t kDefaultCacheBudget = std::size_t{8} << 20;
inline constexpr std::uint32_t kRecentTouches = 20;

// The budget in bytes: set by setPageCacheBudget, else by the environment
// variable QUILLET_PAGE_CACHE (bytes, or a number followed by K, M or G),
// else kDefaultCacheBudget.
[[nodiscard]] std::size_t pageCacheBudget();
// 0 returns to the environment's or the default budget.
void setPageCacheBudget(std::size_t bytes);
// The budget a QUILLET_PAGE_CACHE text asks for, or 0 when it is not one.
[[nodiscard]] std::size_t parseCacheBudget(const char* text);

// Memory the file's modified pages hold, counted as pageMemory
// (page_buffer.h) does; walks the dirty ring.
[[nodiscard]] std::size_t modifiedMemory(const PageCache& cache);

// Evicts clean pages until the cache's clean pages fit the budget, and
// keeps idle modified leaves other than the root page encoded beyond their
// number.
void trimCache(PageCache& cache, std::int32_t rootPage);

}  // namespace quillet::storage
