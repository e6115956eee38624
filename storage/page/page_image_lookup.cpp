// Reading a stored page image without decoding it into records: a check of
// the whole image when it is read, and the lookup of one key afterwards.
#include <vector>

#include "storage/page/frame_walker.h"
#include "storage/page/page_format.h"
#include "storage/page/page_image.h"
#include "storage/page/record_node.h"

namespace quillet::storage {
namespace pf = page_format;

int checkRecordArea(const RecordArea& area, std::size_t* arenaBytes) {
  FrameWalker walker(area.bytes, area.start, area.end);
  std::vector<std::uint8_t> previous;
  std::size_t estimate = pf::kPageHeaderSize;
  std::size_t bytes = 0;
  const std::size_t perRecord = pf::kRecordOverhead + (area.level != 0 ? pf::kChildNumberSize : 0);
  for (std::size_t i = 0; i < area.count; ++i) {
    if (const int code = walker.next(); code != 0) return code;
    if (i != 0 && compareKeys(previous, walker.key()) >= 0) return pf::kErrorKeyOrder;
    previous.assign(walker.key().begin(), walker.key().end());
    estimate += walker.totalLength() + perRecord;
    bytes += recordBlockSize(walker.totalLength());
  }
  if (walker.position() != area.end) return pf::kErrorPlainSize;
  if (area.sizeEstimate < estimate || area.sizeEstimate > pf::kSplitEstimate) return pf::kErrorEstimate;
  if (arenaBytes != nullptr) *arenaBytes = bytes;
  return 0;
}

int checkPageImage(std::span<const std::uint8_t> image, PageImage& scratch) {
  RecordArea area;
  if (const int code = openRecordArea(image, scratch, area); code != 0) return code;
  return checkRecordArea(area, nullptr);
}

namespace {

// The walker's current record, copied out.
RecordNode* copyOut(const FrameWalker& walker) {
  RecordNode* r = newRecord(walker.keyLength(), walker.totalLength() - walker.keyLength());
  walker.copyTo(r->bytes());
  return r;
}

// Walks a checked image to the first record whose key compares with `key`
// as `wanted` says (0: equal, 1: above), copying it into `found`; stops at
// the first key that is not below `key`.
int walkToKey(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key, PageImage& scratch,
              RecordNode*& found, bool expanded, int wanted) {
  found = nullptr;
  RecordArea area;
  if (const int code = openRecordArea(image, scratch, area, expanded); code != 0) return code;
  FrameWalker walker(area.bytes, area.start, area.end);
  for (std::size_t i = 0; i < area.count; ++i) {
    if (const int code = walker.next(); code != 0) return code;
    const int c = compareKeys(walker.key(), key);
    if (c < 0 || (c == 0 && wanted > 0)) continue;
    if (c == 0 || wanted > 0) found = copyOut(walker);
    return 0;
  }
  return 0;
}

}  // namespace

int findInPageImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key,
                    PageImage& scratch, RecordNode*& found, bool expanded) {
  return walkToKey(image, key, scratch, found, expanded, 0);
}

int nextInPageImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key,
                    PageImage& scratch, RecordNode*& found, bool expanded) {
  return walkToKey(image, key, scratch, found, expanded, 1);
}

int firstInPageImage(std::span<const std::uint8_t> image, PageImage& scratch, RecordNode*& found) {
  found = nullptr;
  RecordArea area;
  if (const int code = openRecordArea(image, scratch, area); code != 0) return code;
  if (area.count == 0) return 0;
  FrameWalker walker(area.bytes, area.start, area.end);
  if (const int code = walker.next(); code != 0) return code;
  found = copyOut(walker);
  return 0;
}

}  // namespace quillet::storage
