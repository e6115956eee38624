#include "storage/page_cache.h"

#include <utility>

#include "storage/disk_file.h"
#include "storage/internal_error.h"
#include "storage/page_tree.h"
#include "storage/record_cursor.h"
#include "storage/record_node.h"
#include "storage/regions.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

// Codes of checks the damaged-file paths reach.
constexpr int kErrPageInNoRegion = 1480;    // a page number on no slot of any region
constexpr int kErrUnknownTemporary = 1481;  // a temporary number that is not cached

int bucketOf(std::int32_t n) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(n)) % kPageHashBuckets;
}

void hashInsert(StorageFile& file, PageBuffer& page) {
  PageBuffer*& head = file.pageHash[bucketOf(page.pageNumber)];
  page.hashNext = head;
  head = &page;
}

void hashRemove(StorageFile& file, PageBuffer& page) {
  PageBuffer** link = &file.pageHash[bucketOf(page.pageNumber)];
  while (*link != nullptr && *link != &page) link = &(*link)->hashNext;
  if (*link != nullptr) *link = page.hashNext;
  page.hashNext = nullptr;
}

// Inserts just before the head: the tail of the ring.
void ringAppend(PageBuffer*& head, PageBuffer& page) {
  if (head == nullptr) {
    page.ringNext = page.ringPrev = &page;
    head = &page;
    return;
  }
  page.ringNext = head;
  page.ringPrev = head->ringPrev;
  head->ringPrev->ringNext = &page;
  head->ringPrev = &page;
}

void ringUnlink(PageBuffer*& head, PageBuffer& page) {
  if (page.ringNext == &page) {
    head = nullptr;
  } else {
    page.ringPrev->ringNext = page.ringNext;
    page.ringNext->ringPrev = page.ringPrev;
    if (head == &page) head = page.ringNext;
  }
  page.ringNext = page.ringPrev = nullptr;
}

void touch(StorageFile& file, PageBuffer& page) {
  ++file.useClock;
  page.lastUse = file.useClock;
  ++page.touches;
  ringAppend(file.cleanRing, page);
  ++file.cleanCount;
}

void unlinkClean(StorageFile& file, PageBuffer& page) {
  ringUnlink(file.cleanRing, page);
  --file.cleanCount;
}

PageBuffer& makeBuffer(StorageFile& file, std::int32_t n) {
  auto* page = new PageBuffer;
  page->file = &file;
  page->pageNumber = n;
  page->sizeEstimate = kEmptyPageEstimate;
  hashInsert(file, *page);
  page->created = file.useClock;
  return *page;
}

void freeTree(StorageFile& file, PageBuffer& page) {
  if (page.tree != nullptr && page.tree != file.sentinel) freePageTree(page.tree);
  page.tree = nullptr;
}

// A page under a temporary number that was never written: the root of a
// new tree, which starts with the empty-key record.  A store read in
// reading-only mode gets it in memory only, without becoming modified.
void plantEmptyTree(StorageFile& file, PageBuffer& page) {
  page.tree = file.sentinel;
  RecordNode* record = newRecord(0, 0);
  insertIntoPage(record, page.tree);
  page.sizeEstimate =
      static_cast<std::uint16_t>(page.sizeEstimate + recordEstimate(*record, page.level));
  markModified(page);
  if (!file.readingOnly) file.modified = true;
}

}  // namespace

PageBuffer* findCachedPage(StorageFile& file, std::int32_t n) {
  for (PageBuffer* p = file.pageHash[bucketOf(n)]; p != nullptr; p = p->hashNext)
    if (p->pageNumber == n) return p;
  return nullptr;
}

std::int32_t newTemporaryNumber(StorageFile& file) { return --file.tempPageCounter; }

void rehashPage(PageBuffer& page, std::int32_t n) {
  hashRemove(*page.file, page);
  page.pageNumber = n;
  hashInsert(*page.file, page);
}

PageBuffer& getPage(StorageFile& file, std::int32_t n) {
  trimCache(file);
  PageBuffer* page = findCachedPage(file, n);
  if (page == nullptr) {
    // Only the root of a tree not yet flushed may be missing under a
    // temporary number; any other one comes from a damaged reference.
    if (n < 0 && n != file.header.rootPage()) internalError(kErrUnknownTemporary);
    if (n < file.tempPageCounter) file.tempPageCounter = n;
    page = &makeBuffer(file, n);
    touch(file, *page);
  }
  if (page->tree == nullptr) {
    if (n < 0) {
      plantEmptyTree(file, *page);
    } else {
      loadPageImage(file, *page);
      decodePage(*page, std::move(page->image));
    }
  }
  if (!page->modified) {
    unlinkClean(file, *page);
    touch(file, *page);
  }
  return *page;
}

PageBuffer& newPage(StorageFile& file, std::uint8_t level) {
  PageBuffer& page = makeBuffer(file, newTemporaryNumber(file));
  page.tree = file.sentinel;
  page.level = level;
  page.modified = true;
  ringAppend(file.dirtyRing, page);
  ++file.dirtyCount;
  return page;
}

void markModified(PageBuffer& page) {
  if (page.modified) return;
  StorageFile& file = *page.file;
  unlinkClean(file, page);
  ringAppend(file.dirtyRing, page);
  ++file.dirtyCount;
  page.modified = true;
}

void dropPage(PageBuffer& page) {
  StorageFile& file = *page.file;
  detachCursors(page);
  freeTree(file, page);
  hashRemove(file, page);
  if (page.ringNext != nullptr) {
    if (page.modified) {
      ringUnlink(file.dirtyRing, page);
      --file.dirtyCount;
    } else {
      unlinkClean(file, page);
    }
  }
  PageImage().swap(page.image);
}

void dropCache(StorageFile& file) {
  for (PageBuffer** ring : {&file.cleanRing, &file.dirtyRing}) {
    while (*ring != nullptr) {
      PageBuffer* page = *ring;
      dropPage(*page);
      delete page;
    }
  }
  file.redirects.clear();
}

void trimCache(StorageFile& file) {
  while (file.cleanCount >= kCleanKeep) {
    PageBuffer* page = file.cleanRing;
    if (file.cleanCount < kCleanForce) {
      // Evict only a page idle for at least four times its lifetime
      // shared among the clean pages (signed 32-bit division).
      const std::uint32_t lifetime = file.useClock - page->created;
      const std::uint32_t idle = file.useClock - page->lastUse;
      const std::int32_t share =
          static_cast<std::int32_t>(lifetime) / static_cast<std::int32_t>(file.cleanCount);
      if (4 * static_cast<std::int64_t>(share) > static_cast<std::int64_t>(idle)) return;
    }
    dropPage(*page);
    delete page;
  }
}

PageImage& loadPageImage(StorageFile& file, PageBuffer& page) {
  if (!page.image.empty()) return page.image;
  // A number from a damaged reference may lie in no region or inside a page.
  const int c = sizeClassOf(file, page.pageNumber);
  if (c == 0) internalError(kErrPageInNoRegion);
  const auto n = static_cast<std::uint32_t>(page.pageNumber);
  if ((n - file.header.regionStart(c)) % static_cast<std::uint32_t>(c) != 0)
    internalError(kErrPageInNoRegion);
  const std::uint32_t length = static_cast<std::uint32_t>(c) * kBlockSize;
  std::uint32_t position = pageOffset(n);
  for (const Redirect& r : file.redirects) {
    if (r.homeAddress == position) {
      position = r.logPosition;
      break;
    }
  }
  PageImage image(length);
  readExact(*file.disk, position, length, image.data());
  if (roundToBlock(imageStoredSize(image)) != length) internalError(1487);
  page.image.swap(image);
  return page.image;
}

}  // namespace quillet::storage
