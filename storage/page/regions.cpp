#include "storage/page/regions.h"

#include "storage/internal_error.h"
#include "storage/page/file_header.h"

namespace quillet::storage {

namespace {

// Codes of checks on in-memory state reached only through a damaged file
// or a broken caller.
constexpr int kErrRegionsFull = 1795;     // the data would reach the lock area
constexpr int kErrRegionArgument = 1796;  // a class outside 1..59 asked for room

std::uint32_t startOf(const FileHeader& h, int k) { return h.regionStart(k); }
std::uint32_t endOf(const FileHeader& h, int k) { return h.regionEnd(k); }
std::uint32_t width(int k) { return static_cast<std::uint32_t>(k); }
std::int32_t pageNo(std::uint32_t n) { return static_cast<std::int32_t>(n); }

// Sets both bounds of region k after its pages have been renumbered.
void setRegion(FileHeader& h, int k, std::uint32_t start, std::uint32_t end) {
  h.setRegionStart(k, start);
  h.setRegionEnd(k, end);
}

// Every page number handed out must lie below the lock area.
void checkRoom(std::uint32_t end) {
  if (end > kMaxDataBlocks) internalError(kErrRegionsFull);
}

void checkClass(int k) {
  if (k < 0 || k > kMaxPageBlocks) internalError(kErrRegionArgument);
}

}  // namespace

void assignPlace(FileHeader& header, PageMover& pages, std::int32_t n, int c) {
  checkClass(c);
  const int g = sizeClassOf(header, n);
  if (g == c) return;
  std::int32_t t = n;
  if (g != 0) {
    t = pages.temporaryNumber();
    pages.renumber(n, t);
    freeSlot(header, pages, n);
  }
  if (c != 0) pages.renumber(t, allocateSlot(header, pages, c));
}

std::int32_t allocateSlot(FileHeader& header, PageMover& pages, int c) {
  if (c < 1 || c > kMaxPageBlocks) internalError(kErrRegionArgument);
  const std::uint32_t w = width(c);
  if (makeRoomBelow(header, pages, c - 1, w)) {
    const std::uint32_t start = startOf(header, c) - w;
    header.setRegionStart(c, start);
    return pageNo(start);
  }
  makeRoomAbove(header, pages, c, w);
  const std::uint32_t slot = endOf(header, c);
  checkRoom(slot + w);
  header.setRegionEnd(c, slot + w);
  return pageNo(slot);
}

bool makeRoomBelow(FileHeader& header, PageMover& pages, int k, std::uint32_t need) {
  if (k <= 0) return false;
  if (k >= kMaxPageBlocks) internalError(kErrRegionArgument);
  const std::uint32_t w = width(k);
  const std::uint32_t free = startOf(header, k + 1) - endOf(header, k);
  if (free >= need) return true;
  const std::uint32_t moved = (need - free + w - 1) / w;
  if (!makeRoomBelow(header, pages, k - 1, w * moved)) return false;
  while (startOf(header, k + 1) - endOf(header, k) < need) {
    // The region's last page moves to the slot just below its first page.
    const std::uint32_t start = startOf(header, k);
    const std::uint32_t end = endOf(header, k);
    pages.renumber(pageNo(end - w), pageNo(start - w));
    setRegion(header, k, start - w, end - w);
  }
  return true;
}

void makeRoomAbove(FileHeader& header, PageMover& pages, int k, std::uint32_t need) {
  checkClass(k);
  if (need > width(k)) internalError(kErrRoomOverPage);
  if (k >= kMaxPageBlocks) return;  // the last region grows into the end of the file
  const std::uint32_t free = startOf(header, k + 1) - endOf(header, k);
  if (free >= need) return;
  const int j = k + 1;
  const std::uint32_t wj = width(j);
  if (endOf(header, j) - startOf(header, j) <= wj) {
    const std::uint32_t shift = need - free;
    makeRoomAbove(header, pages, j, shift);
    const std::uint32_t start = startOf(header, j);
    const std::uint32_t end = endOf(header, j);
    checkRoom(end + shift);
    if (end != start) pages.renumber(pageNo(start), pageNo(start + shift));
    setRegion(header, j, start + shift, end + shift);
    return;
  }
  makeRoomAbove(header, pages, j, wj);
  // The region's first page moves to the slot after its last one.
  const std::uint32_t start = startOf(header, j);
  const std::uint32_t end = endOf(header, j);
  checkRoom(end + wj);
  pages.renumber(pageNo(start), pageNo(end));
  setRegion(header, j, start + wj, end + wj);
}

void freeSlot(FileHeader& header, PageMover& pages, std::int32_t n) {
  const int c = sizeClassOf(header, n);
  if (c == 0) return;  // a temporary page has no slot
  const std::uint32_t last = endOf(header, c) - width(c);
  pages.renumber(pageNo(last), n);
  header.setRegionEnd(c, last);
}

void compactRegions(FileHeader& header, PageMover& pages) {
  for (int i = 2; i <= kMaxPageBlocks; ++i) {
    const std::uint32_t w = width(i);
    const std::uint32_t size = endOf(header, i) - startOf(header, i);
    if (size > w) {
      while (startOf(header, i) - endOf(header, i - 1) >= w) {
        const std::uint32_t start = startOf(header, i);
        const std::uint32_t end = endOf(header, i);
        pages.renumber(pageNo(end - w), pageNo(start - w));
        setRegion(header, i, start - w, end - w);
      }
      continue;
    }
    const std::uint32_t below = endOf(header, i - 1);
    if (size == w) pages.renumber(pageNo(startOf(header, i)), pageNo(below));
    setRegion(header, i, below, below + size);
  }
}

}  // namespace quillet::storage
