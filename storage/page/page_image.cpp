/*
 * Turns a page's record tree into an image of whole blocks and back. encodePageImage frames the
 * records, run-length codes them when that saves a block, and leaves the child numbers and home
 * address zero; storeChildPageNumbers and setImageHomeAddress fill those in afterwards.
 * decodePageImage opens the record area, has it checked, and only then builds records and links
 * them into a tree. The header and child numbers are never coded, so they can be read and changed
 * without expanding the image.
 */
#include "storage/page/page_image.h"

#include <algorithm>
#include <cstring>

#include "storage/endian.h"
#include "storage/page/frame_walker.h"
#include "storage/page/page_format.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/page/run_length.h"

namespace quillet::storage {
namespace pf = page_format;
namespace {

void appendU16(PageImage& out, std::size_t v) {
  base::appendLe16(out, static_cast<std::uint16_t>(v));
}

std::size_t roundToBlocks(std::size_t n) { return (n + pf::kBlockSize - 1) / pf::kBlockSize * pf::kBlockSize; }

// An index page with 10 records starts them at 13 + 40 = 53, a leaf at 13.
std::size_t recordAreaStart(std::uint8_t level, std::size_t count) {
  return pf::kPageHeaderSize + (level != 0 ? pf::kChildNumberSize * count : 0);
}

// Appends `r` framed against the record before it (null for the first).
void frameRecord(PageImage& out, const RecordNode* prev, const RecordNode& r) {
  std::uint8_t flag = 0;
  std::size_t shared = 0;
  if (prev == nullptr || prev->totalLength != r.totalLength) flag |= pf::kTotalLengthFollows;
  if (prev == nullptr || prev->keyLength != r.keyLength) flag |= pf::kKeyLengthFollows;
  if (prev != nullptr) {
    // The cap keeps the shared count within the flag's low six bits and inside both records. A
    // record of 20 bytes that repeats both lengths and the first 5 bytes of the one before becomes
    // flag 0x05 and 15 bytes.
    const std::size_t m = std::min<std::size_t>({pf::kMaxShared, r.totalLength, prev->totalLength});
    while (shared < m && prev->bytes()[shared] == r.bytes()[shared]) ++shared;
  }
  out.push_back(static_cast<std::uint8_t>(flag | shared));
  if (flag & pf::kTotalLengthFollows) appendU16(out, r.totalLength);
  if (flag & pf::kKeyLengthFollows) appendU16(out, r.keyLength);
  out.insert(out.end(), r.bytes() + shared, r.bytes() + r.totalLength);
}

}  // namespace

// The overhead of 5 covers the worst framing, a flag byte and two 2-byte lengths, so the estimate
// is never below the framed size: a 100-byte record counts 105 in a leaf and 109 in an index page.
std::size_t recordEstimate(const RecordNode& record, std::uint8_t level) {
  return record.totalLength + pf::kRecordOverhead + (level != 0 ? pf::kChildNumberSize : 0);
}

std::size_t treeEstimate(const RecordNode* tree, std::uint8_t level) {
  std::size_t total = pf::kPageHeaderSize;
  for (const RecordNode* r = firstNode(const_cast<RecordNode*>(tree)); r != nullptr;
       r = inPageSuccessor(const_cast<RecordNode*>(r)))
    total += recordEstimate(*r, level);
  return total;
}

int encodePageImage(const RecordNode* tree, std::uint8_t level, std::uint16_t sizeEstimate,
                    PageImage& image) {
  // The plain and the coded form are built in buffers kept for the next
  // page; only the image itself is allocated, at its size (a flush holds
  // the images of all its pages at once).
  thread_local PageImage plain;
  thread_local PageImage coded;
  const std::size_t count = tree->count;
  const std::size_t h = recordAreaStart(level, count);
  plain.assign(h, 0);
  plain.reserve(std::max<std::size_t>(sizeEstimate, h));
  const RecordNode* prev = nullptr;
  for (RecordNode* r = firstNode(const_cast<RecordNode*>(tree)); r != nullptr; r = inPageSuccessor(r)) {
    frameRecord(plain, prev, *r);
    prev = r;
  }
  const std::size_t plainSize = plain.size();
  // Also keeps plainSize within the 16 bits it is stored in, as the estimate is itself a 16-bit
  // value.
  if (plainSize > sizeEstimate) return pf::kErrorOverEstimate;

  if (coded.size() < plainSize - h + pf::kCodingSlack) coded.resize(plainSize - h + pf::kCodingSlack);
  const std::size_t codedLength = compressRecords(coded.data(), plain.data() + h, plainSize - h);
  // Coding is used only when it saves a whole block: 600 plain bytes take 768, so a coded total of
  // 520 is dropped and one of 512 is kept. A coded image is thus shorter than its plain form,
  // which is how openRecordArea tells the two apart.
  const bool useCoded = roundToBlocks(plainSize) > roundToBlocks(h + codedLength);
  const std::size_t storedSize = useCoded ? h + codedLength : plainSize;
  const std::size_t imageLength = roundToBlocks(storedSize);
  if (imageLength > pf::kMaxImageSize) return pf::kErrorImageTooLong;
  PageImage out(imageLength, pf::kFiller);
  std::memcpy(out.data(), plain.data(), h);
  if (useCoded) {
    std::memcpy(out.data() + h, coded.data(), codedLength);
  } else {
    std::memcpy(out.data() + h, plain.data() + h, plainSize - h);
  }

  storeLe32(out.data() + pf::kHomeAddressOffset, 0);
  storeLe16(out.data() + pf::kStoredSizeOffset, static_cast<std::uint16_t>(storedSize));
  storeLe16(out.data() + pf::kPlainSizeOffset, static_cast<std::uint16_t>(plainSize));
  storeLe16(out.data() + pf::kSizeEstimateOffset, static_cast<std::uint16_t>(sizeEstimate));
  storeLe16(out.data() + pf::kRecordCountOffset, static_cast<std::uint16_t>(count));
  out[pf::kLevelOffset] = level;
  image = std::move(out);
  return 0;
}

int openRecordArea(std::span<const std::uint8_t> image, PageImage& scratch, RecordArea& out, bool expanded) {
  if (image.size() < pf::kPageHeaderSize) return pf::kErrorImageHeader;
  const std::size_t storedSize = loadLe16(image.data() + pf::kStoredSizeOffset);
  out.end = loadLe16(image.data() + pf::kPlainSizeOffset);
  out.sizeEstimate = loadLe16(image.data() + pf::kSizeEstimateOffset);
  out.count = loadLe16(image.data() + pf::kRecordCountOffset);
  out.level = image[pf::kLevelOffset];
  out.start = recordAreaStart(out.level, out.count);
  if (storedSize > image.size() || out.start > storedSize || storedSize > out.end) return pf::kErrorImageHeader;
  out.bytes = image.data();
  // An image is coded exactly when it is shorter than its plain form.
  if (storedSize < out.end) {
    // A scratch this small cannot hold the expansion that the caller claims with `expanded`, so it
    // is made again.
    if (scratch.size() < out.end) {
      scratch.resize(out.end);
      expanded = false;
    }
    if (!expanded && !expandRecords(std::span(scratch).subspan(out.start, out.end - out.start),
                       image.subspan(out.start, storedSize - out.start)))
      return pf::kErrorCoding;
    // Only the part from out.start on is filled in scratch, so the child numbers have to be read
    // from the image. out.bytes is valid only as long as the buffer it points into.
    out.bytes = scratch.data();
  }
  return 0;
}

int decodePageImage(std::span<const std::uint8_t> image, RecordNode* sentinel, DecodedPage& out) {
  PageImage expanded;
  RecordArea area;
  if (const int code = openRecordArea(image, expanded, area); code != 0) return code;
  std::size_t arenaBytes = 0;
  if (const int code = checkRecordArea(area, &arenaBytes); code != 0) return code;

  // Checked: the second walk only builds.
  std::vector<RecordNode*> records;
  records.reserve(area.count);
  {
    RecordArena arena(arenaBytes);
    FrameWalker walker(area.bytes, area.start, area.end);
    for (std::size_t i = 0; i < area.count; ++i) {
      (void)walker.next();
      RecordNode* r = arena.newRecord(walker.keyLength(), walker.totalLength() - walker.keyLength());
      walker.copyTo(r->bytes());
      records.push_back(r);
    }
  }
  if (area.level != 0)
    for (std::size_t i = 0; i < area.count; ++i)
      records[i]->childPage = loadLe32(image.data() + pf::kPageHeaderSize + pf::kChildNumberSize * i);
  // out is set only here, after the last failure return, so a failed decode leaves it untouched.
  out.tree = buildPageTree(records, sentinel);
  out.level = area.level;
  out.sizeEstimate = area.sizeEstimate;
  return 0;
}

// For index pages only: the level is not looked at, and in a leaf the records themselves begin at
// this offset. The tree must have the order and count it was encoded with; the third number goes
// to 13 + 8 = 21.
void storeChildPageNumbers(PageImage& image, const RecordNode* tree) {
  std::size_t offset = pf::kPageHeaderSize;
  for (RecordNode* r = firstNode(const_cast<RecordNode*>(tree)); r != nullptr; r = inPageSuccessor(r)) {
    if (offset + pf::kChildNumberSize > image.size()) return;
    storeLe32(image.data() + offset, r->childPage);
    offset += pf::kChildNumberSize;
  }
}

void setImageHomeAddress(PageImage& image, std::uint32_t address) {
  if (image.size() >= pf::kPageHeaderSize) storeLe32(image.data() + pf::kHomeAddressOffset, address);
}

std::uint16_t imageStoredSize(std::span<const std::uint8_t> image) {
  return image.size() < pf::kPageHeaderSize ? 0 : loadLe16(image.data() + pf::kStoredSizeOffset);
}

}  // namespace quillet::storage
