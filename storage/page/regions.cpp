#include "storage/page/regions.h"

#include "storage/cache/page_cache.h"
#include "storage/file_damage.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/page_image.h"
#include "storage/storage_file.h"
#include "storage/tree/child_page.h"
#include "storage/tree/page_tree.h"

namespace quillet::storage {

namespace {

// Codes of checks on in-memory state reached only through a damaged file
// or a broken caller.
constexpr int kErrRegionsFull = 1795;     // the data would reach the lock area
constexpr int kErrRegionArgument = 1796;  // a class outside 1..59 asked for room

std::uint32_t startOf(const StorageFile& f, int k) { return f.header.regionStart(k); }
std::uint32_t endOf(const StorageFile& f, int k) { return f.header.regionEnd(k); }
std::uint32_t width(int k) { return static_cast<std::uint32_t>(k); }
std::int32_t pageNo(std::uint32_t n) { return static_cast<std::int32_t>(n); }

// Sets both bounds of region k after its pages have been renumbered.
void setRegion(StorageFile& f, int k, std::uint32_t start, std::uint32_t end) {
  f.header.setRegionStart(k, start);
  f.header.setRegionEnd(k, end);
}

// Every page number handed out must lie below the lock area.
void checkRoom(std::uint32_t end) {
  if (end > kMaxDataBlocks) internalError(kErrRegionsFull);
}

void checkClass(int k) {
  if (k < 0 || k > kMaxPageBlocks) internalError(kErrRegionArgument);
}

}  // namespace

void assignPlace(StorageFile& file, std::int32_t n, int c) {
  checkClass(c);
  const int g = sizeClassOf(file.header, n);
  if (g == c) return;
  std::int32_t t = n;
  if (g != 0) {
    t = newTemporaryNumber(file.cache);
    renumberPage(file, n, t);
    freeSlot(file, n);
  }
  if (c != 0) renumberPage(file, t, allocateSlot(file, c));
}

std::int32_t allocateSlot(StorageFile& file, int c) {
  if (c < 1 || c > kMaxPageBlocks) internalError(kErrRegionArgument);
  const std::uint32_t w = width(c);
  if (makeRoomBelow(file, c - 1, w)) {
    const std::uint32_t start = startOf(file, c) - w;
    file.header.setRegionStart(c, start);
    return pageNo(start);
  }
  makeRoomAbove(file, c, w);
  const std::uint32_t slot = endOf(file, c);
  checkRoom(slot + w);
  file.header.setRegionEnd(c, slot + w);
  return pageNo(slot);
}

bool makeRoomBelow(StorageFile& file, int k, std::uint32_t need) {
  if (k <= 0) return false;
  if (k >= kMaxPageBlocks) internalError(kErrRegionArgument);
  const std::uint32_t w = width(k);
  const std::uint32_t free = startOf(file, k + 1) - endOf(file, k);
  if (free >= need) return true;
  const std::uint32_t pages = (need - free + w - 1) / w;
  if (!makeRoomBelow(file, k - 1, w * pages)) return false;
  while (startOf(file, k + 1) - endOf(file, k) < need) {
    // The region's last page moves to the slot just below its first page.
    const std::uint32_t start = startOf(file, k);
    const std::uint32_t end = endOf(file, k);
    renumberPage(file, pageNo(end - w), pageNo(start - w));
    setRegion(file, k, start - w, end - w);
  }
  return true;
}

void makeRoomAbove(StorageFile& file, int k, std::uint32_t need) {
  checkClass(k);
  if (need > width(k)) internalError(kErrRoomOverPage);
  if (k >= kMaxPageBlocks) return;  // the last region grows into the end of the file
  const std::uint32_t free = startOf(file, k + 1) - endOf(file, k);
  if (free >= need) return;
  const int j = k + 1;
  const std::uint32_t wj = width(j);
  if (endOf(file, j) - startOf(file, j) <= wj) {
    const std::uint32_t shift = need - free;
    makeRoomAbove(file, j, shift);
    const std::uint32_t start = startOf(file, j);
    const std::uint32_t end = endOf(file, j);
    checkRoom(end + shift);
    if (end != start) renumberPage(file, pageNo(start), pageNo(start + shift));
    setRegion(file, j, start + shift, end + shift);
    return;
  }
  makeRoomAbove(file, j, wj);
  // The region's first page moves to the slot after its last one.
  const std::uint32_t start = startOf(file, j);
  const std::uint32_t end = endOf(file, j);
  checkRoom(end + wj);
  renumberPage(file, pageNo(start), pageNo(end));
  setRegion(file, j, start + wj, end + wj);
}

void freeSlot(StorageFile& file, std::int32_t n) {
  const int c = sizeClassOf(file.header, n);
  if (c == 0) return;  // a temporary page has no slot
  const std::uint32_t last = endOf(file, c) - width(c);
  renumberPage(file, pageNo(last), n);
  file.header.setRegionEnd(c, last);
}

void compactRegions(StorageFile& file) {
  for (int i = 2; i <= kMaxPageBlocks; ++i) {
    const std::uint32_t w = width(i);
    const std::uint32_t size = endOf(file, i) - startOf(file, i);
    if (size > w) {
      while (startOf(file, i) - endOf(file, i - 1) >= w) {
        const std::uint32_t start = startOf(file, i);
        const std::uint32_t end = endOf(file, i);
        renumberPage(file, pageNo(end - w), pageNo(start - w));
        setRegion(file, i, start - w, end - w);
      }
      continue;
    }
    const std::uint32_t below = endOf(file, i - 1);
    if (size == w) renumberPage(file, pageNo(startOf(file, i)), pageNo(below));
    setRegion(file, i, below, below + size);
  }
}

void renumberPage(StorageFile& file, std::int32_t from, std::int32_t to) {
  if (from == to) return;
  // A page held as its image keeps it: moving a page changes only its
  // number and the home address stored in the image, never its records.
  PageBuffer* cached = findCachedPage(file.cache, from);
  PageBuffer& page =
      cached != nullptr && cached->tree == nullptr && !cached->image.empty() ? *cached : getPageImage(file, from);
  markModified(page);
  rehashPage(page, to);
  if (!page.image.empty() && to >= 0) setImageHomeAddress(page.image, pageOffset(static_cast<std::uint32_t>(to)));
  if (file.header.rootPage() == from) {
    file.header.setRootPage(to);
    return;
  }
  // Find the separator that leads to the page: descend by its first key.
  RecordPtr imageFirst;
  const RecordNode* first = nullptr;
  if (page.tree != nullptr) {
    first = firstNode(page.tree);
  } else {
    RecordNode* found = nullptr;
    if (const int code = firstInPageImage(page.image, file.cache.lookupScratch, found); code != 0)
      fileDamaged(*file.disk, code);
    imageFirst.reset(found);
    first = found;
  }
  // The separators were read from the file: one that does not lead to the
  // page, found only now, is damage of the file.
  if (first == nullptr) fileDamaged(*file.disk, kErrRenumberEmpty);
  PageBuffer* parent = &getPage(file, file.header.rootPage());
  for (;;) {
    if (parent->level == 0) fileDamaged(*file.disk, kErrNoSeparatorToPage);
    RecordNode* separator = floorNode(parent->tree, *first);
    if (separator != nullptr && separator->childPageNumber() == from) {
      separator->setChildPageNumber(to);
      markModified(*parent);
      return;
    }
    parent = &childPage(file, *parent, separator);
  }
}

}  // namespace quillet::storage
