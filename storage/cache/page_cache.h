// The page cache: the pages of one StorageFile, found through a hash by
// page number and kept on rings.  Clean pages sit on the clean rings in
// least-recently-used order and are evicted to keep within a memory budget
// (clean_pages.h); modified pages sit on the dirty ring in the order they
// became modified and stay until a flush writes them or the changes are
// discarded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/cache/clean_pages.h"
#include "storage/cache/page_buffer.h"
#include "storage/cache/page_buffer_codec.h"
#include "storage/cache/page_release.h"
#include "storage/page/page_image.h"

namespace quillet::storage {

class FileHeader;
struct DiskFile;
struct LogState;
struct PageCache;
struct StorageFile;

// The page with number n, decoded; reads it when not cached.  A temporary
// number must be cached already, except the root of a tree not yet flushed.
PageBuffer& getPage(StorageFile& file, std::int32_t n);
// The page with number n, with either its decoded tree or, when it was not
// cached, only its stored image, checked (read for a lookup that needs no
// tree).
PageBuffer& getPageImage(StorageFile& file, std::int32_t n);
// A new, empty, modified page under a fresh temporary number.
PageBuffer& newPage(StorageFile& file, std::uint8_t level);
// The cached page with number n, or null (no read, no touch).
PageBuffer* findCachedPage(PageCache& cache, std::int32_t n);
std::int32_t newTemporaryNumber(PageCache& cache);
// Gives a cached page another number, moving it to that number's bucket.
void rehashPage(PageBuffer& page, std::int32_t n);

void markModified(PageBuffer& page);
// Drops every cached page, changed or not, and the log's redirects the
// pages were read through.
void dropCache(PageCache& cache, LogState& log);
// Reads the page's image from `disk` when it has none: from its slot in
// `header`'s regions, or its logged copy when `log` redirects it.
PageImage& loadPageImage(DiskFile& disk, const FileHeader& header, const LogState& log, PageBuffer& page);

}  // namespace quillet::storage
