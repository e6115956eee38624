#include "storage/cache/page_cache.h"

#include <utility>

#include "storage/cache/page_release.h"
#include "storage/cache/page_ring.h"
#include "storage/cache/record_cursor.h"
#include "storage/file_damage.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

// Codes of checks the damaged-file paths reach.
constexpr int kErrPageInNoRegion = 1480;    // a page number on no slot of any region
constexpr int kErrUnknownTemporary = 1481;  // a temporary number that is not cached
constexpr int kErrImageSlotSize = 1487;     // a stored image does not fill its region's slot

PageBuffer& makeBuffer(StorageFile& file, std::int32_t n) {
  auto* page = new PageBuffer;
  page->cache = &file.cache;
  page->pageNumber = n;
  page->sizeEstimate = kEmptyPageEstimate;
  file.cache.pageHash.insert(*page);
  page->created = file.cache.useClock;
  return *page;
}

// A page under a temporary number that was never written: the root of a
// new tree, which starts with the empty-key record.  A store read in
// reading-only mode gets it in memory only, without becoming modified.
void plantEmptyTree(StorageFile& file, PageBuffer& page) {
  page.tree = file.cache.sentinel;
  RecordNode* record = newRecord(0, 0);
  insertIntoPage(record, page.tree);
  page.sizeEstimate =
      static_cast<std::uint16_t>(page.sizeEstimate + recordEstimate(*record, page.level));
  markModified(page);
  if (!file.mode.readingOnly) file.log.modified = true;
}

}  // namespace

PageBuffer* findCachedPage(PageCache& cache, std::int32_t n) { return cache.pageHash.find(n); }

std::int32_t newTemporaryNumber(PageCache& cache) { return --cache.tempPageCounter; }

void rehashPage(PageBuffer& page, std::int32_t n) {
  page.cache->pageHash.remove(page);
  page.pageNumber = n;
  page.cache->pageHash.insert(page);
}

namespace {

// Counts a use of a page just found or read: a clean page moves to the
// front of its ring (a page read just now is on no ring yet), a modified one
// only takes the clock.
PageBuffer& noteUse(PageCache& cache, PageBuffer& page) {
  if (!page.modified) {
    if (page.ringNext != nullptr) unlinkClean(cache, page);
    touchClean(cache, page);
  } else {
    page.lastUse = ++cache.useClock;
  }
  return page;
}

// Reads a page just made for number n; one whose image is damaged leaves
// the cache again, which holds only pages on its rings.
template <class Read>
void readFresh(PageBuffer& page, Read read) {
  try {
    read();
  } catch (const DamageFound&) {
    dropPage(page);
    delete &page;
    throw;
  }
}

void readAndDecode(StorageFile& file, PageBuffer& page) {
  loadPageImage(*file.disk, file.header, file.log, page);
  decodePage(*file.disk, page, std::move(page.image));
  if (page.modified) linkDecodedLeaf(file.cache, page);
}

}  // namespace

PageBuffer& getPage(StorageFile& file, std::int32_t n) {
  trimCache(file.cache, file.header.rootPage());
  PageBuffer* page = findCachedPage(file.cache, n);
  bool fresh = false;
  if (page == nullptr) {
    // Only the root of a tree not yet flushed may be missing under a
    // temporary number; any other one comes from a damaged reference.
    if (n < 0 && n != file.header.rootPage()) fileDamaged(*file.disk, kErrUnknownTemporary);
    if (n < file.cache.tempPageCounter) file.cache.tempPageCounter = n;
    page = &makeBuffer(file, n);
    fresh = true;
  }
  if (page->tree == nullptr) {
    // A modified page may be held encoded (clean_pages.h) under any number.
    if (n < 0 && page->image.empty()) {
      plantEmptyTree(file, *page);
    } else if (fresh) {
      readFresh(*page, [&] { readAndDecode(file, *page); });
    } else {
      readAndDecode(file, *page);
    }
  }
  return noteUse(file.cache, *page);
}

PageBuffer& getPageImage(StorageFile& file, std::int32_t n) {
  if (n < 0) return getPage(file, n);
  trimCache(file.cache, file.header.rootPage());
  PageBuffer* page = findCachedPage(file.cache, n);
  if (page == nullptr) {
    page = &makeBuffer(file, n);
    readFresh(*page, [&] { checkImage(*file.disk, *page, loadPageImage(*file.disk, file.header, file.log, *page)); });
  } else if (page->tree == nullptr && page->image.empty()) {
    return getPage(file, n);
  }
  return noteUse(file.cache, *page);
}

PageBuffer& newPage(StorageFile& file, std::uint8_t level) {
  PageBuffer& page = makeBuffer(file, newTemporaryNumber(file.cache));
  page.tree = file.cache.sentinel;
  page.level = level;
  page.modified = true;
  page.lastUse = ++file.cache.useClock;
  ringAppend(file.cache.dirtyRing, page);
  ++file.cache.dirtyCount;
  linkDecodedLeaf(file.cache, page);
  return page;
}

void markModified(PageBuffer& page) {
  if (page.modified) return;
  PageCache& cache = *page.cache;
  page.lastUse = ++cache.useClock;
  if (page.ringNext != nullptr) unlinkClean(cache, page);
  ringAppend(cache.dirtyRing, page);
  ++cache.dirtyCount;
  page.modified = true;
  if (page.tree != nullptr) linkDecodedLeaf(cache, page);
}

void dropCache(PageCache& cache, LogState& log) {
  cache.lookupResult.reset();
  for (PageBuffer** ring : {&cache.cleanLeaves, &cache.cleanImages, &cache.cleanIndex, &cache.dirtyRing}) {
    while (*ring != nullptr) {
      PageBuffer* page = *ring;
      dropPage(*page);
      delete page;
    }
  }
  log.redirects.clear();
}

PageImage& loadPageImage(DiskFile& disk, const FileHeader& header, const LogState& log, PageBuffer& page) {
  if (!page.image.empty()) return page.image;
  // A number from a damaged reference may lie in no region or inside a page.
  const int c = sizeClassOf(header, page.pageNumber);
  if (c == 0) fileDamaged(disk, kErrPageInNoRegion);
  const auto n = static_cast<std::uint32_t>(page.pageNumber);
  if ((n - header.regionStart(c)) % static_cast<std::uint32_t>(c) != 0)
    fileDamaged(disk, kErrPageInNoRegion);
  const std::uint32_t length = static_cast<std::uint32_t>(c) * kBlockSize;
  PageImage image(length);
  readExact(disk, readPosition(log, pageOffset(n)), length, image.data());
  if (roundToBlock(imageStoredSize(image)) != length) fileDamaged(disk, kErrImageSlotSize);
  page.image.swap(image);
  return page.image;
}

}  // namespace quillet::storage
