/*
 * Reads and writes the header's fields in place in its byte array and judges whether a header can
 * be relied on. Each getter and setter goes straight to the bytes, so there is no decoded copy to
 * keep in step. The region bounds drive dataEnd and sizeClassOf, which use them unchecked; a
 * header from disk therefore has to pass headerIsSound before either is called.
 */
#include "storage/page/file_header.h"

#include <algorithm>

#include "storage/endian.h"

namespace quillet::storage {

namespace {

// Starts and ends lie in two separate tables of 4-byte entries, so region 3 is 12 bytes into each.
// k is not checked here and must stay within 0..59.
std::uint32_t startOffset(int k) { return kHdrRegionStarts + 4u * static_cast<std::uint32_t>(k); }
std::uint32_t endOffset(int k) { return kHdrRegionEnds + 4u * static_cast<std::uint32_t>(k); }

}  // namespace

void FileHeader::reset() {
  bytes.fill(0);
  // The signature is now zero as well, so headerIsSound refuses the header until setSignature is
  // called.
  setSize(static_cast<std::uint16_t>(kHeaderSize));
}

std::uint16_t FileHeader::size() const { return loadLe16(data() + kHdrSize); }
void FileHeader::setSize(std::uint16_t value) { storeLe16(data() + kHdrSize, value); }
std::uint32_t FileHeader::logStart() const { return loadLe32(data() + kHdrLogStart); }
void FileHeader::setLogStart(std::uint32_t value) { storeLe32(data() + kHdrLogStart, value); }
std::uint32_t FileHeader::logEnd() const { return loadLe32(data() + kHdrLogEnd); }
void FileHeader::setLogEnd(std::uint32_t value) { storeLe32(data() + kHdrLogEnd, value); }

bool FileHeader::hasSignature() const {
  return std::equal(kSignature.begin(), kSignature.end(), data() + kHdrSignature);
}
void FileHeader::setSignature() {
  std::copy(kSignature.begin(), kSignature.end(), data() + kHdrSignature);
}
void FileHeader::clearSignature() { std::fill_n(data() + kHdrSignature, kSignature.size(), 0); }

IdBytes FileHeader::idCounter() const {
  IdBytes id{};
  std::copy_n(data() + kHdrIdCounter, id.size(), id.begin());
  return id;
}
void FileHeader::setIdCounter(const IdBytes& value) {
  std::copy(value.begin(), value.end(), data() + kHdrIdCounter);
}

std::uint32_t FileHeader::changeCounter() const { return loadLe32(data() + kHdrChangeCounter); }
void FileHeader::setChangeCounter(std::uint32_t value) {
  storeLe32(data() + kHdrChangeCounter, value);
}
std::int32_t FileHeader::rootPage() const {
  return static_cast<std::int32_t>(loadLe32(data() + kHdrRootPage));
}
void FileHeader::setRootPage(std::int32_t value) {
  storeLe32(data() + kHdrRootPage, static_cast<std::uint32_t>(value));
}

std::uint32_t FileHeader::regionStart(int k) const { return loadLe32(data() + startOffset(k)); }
void FileHeader::setRegionStart(int k, std::uint32_t value) {
  storeLe32(data() + startOffset(k), value);
}
std::uint32_t FileHeader::regionEnd(int k) const { return loadLe32(data() + endOffset(k)); }
void FileHeader::setRegionEnd(int k, std::uint32_t value) {
  storeLe32(data() + endOffset(k), value);
}

std::uint32_t dataEnd(const FileHeader& header) {
  // Empty regions have equal bounds and are skipped from the top. With none filled, region 0 is
  // used, whose end is 0 in a sound header, and the result is the offset just after the header.
  int k = kMaxPageBlocks;
  while (k >= 1 && header.regionStart(k) == header.regionEnd(k)) --k;
  if (k < 1) k = 0;
  return pageOffset(header.regionEnd(k));
}

int sizeClassOf(const FileHeader& header, std::int32_t n) {
  if (n < 0) return 0;
  const auto block = static_cast<std::uint32_t>(n);
  for (int k = 1; k <= kMaxPageBlocks; ++k)
    if (header.regionStart(k) <= block && block < header.regionEnd(k)) return k;
  return 0;  // in no region: only a damaged reference can name it
}

namespace {

bool regionTableIsSound(const FileHeader& h) {
  if (h.regionStart(0) != 0 || h.regionEnd(0) != 0 || h.regionStart(1) != 0) return false;
  for (int k = 1; k <= kMaxPageBlocks; ++k) {
    const std::uint32_t start = h.regionStart(k);
    const std::uint32_t end = h.regionEnd(k);
    // invariant: regions ordered, packed with whole pages, below the lock area
    if (start < h.regionEnd(k - 1) || end < start || end > kMaxDataBlocks) return false;
    // Region k holds pages of k blocks: for k = 3, bounds 4 to 10 make two pages, while 4 to 11
    // would leave a block over and is refused.
    if ((end - start) % static_cast<std::uint32_t>(k) != 0) return false;
  }
  return true;
}

// The root must name the first block of a page. With region 3 at 4 to 10, roots 4 and 7 pass and 5
// fails, as it points into the middle of a page.
bool rootIsSound(const FileHeader& h) {
  const std::int32_t root = h.rootPage();
  if (root == -1) return true;  // a tree not yet placed
  if (root < 0) return false;
  const auto n = static_cast<std::uint32_t>(root);
  for (int k = 1; k <= kMaxPageBlocks; ++k) {
    const std::uint32_t start = h.regionStart(k);
    if (n >= start && n < h.regionEnd(k)) return (n - start) % static_cast<std::uint32_t>(k) == 0;
  }
  // A new file's header (counter 0) has no tree and all bounds 0.
  return h.changeCounter() == 0;
}

}  // namespace

bool headerIsSound(const FileHeader& header) {
  if (header.size() != kHeaderSize || !header.hasSignature()) return false;
  if (header.logStart() > header.logEnd() || header.logEnd() > lock_layout::kBase) return false;
  return regionTableIsSound(header) && rootIsSound(header);
}

}  // namespace quillet::storage
