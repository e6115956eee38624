// Reading a stored page image without decoding it into records: a check of
// the whole image when it is read, and the lookup of one key afterwards.
#include <vector>

#include "storage/page/frame_walker.h"
#include "storage/page/page_format.h"
#include "storage/page/page_image.h"
#include "storage/tree/record_node.h"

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

int findInPageImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key,
                    PageImage& scratch, RecordNode*& found, bool expanded) {
  found = nullptr;
  RecordArea area;
  if (const int code = openRecordArea(image, scratch, area, expanded); code != 0) return code;
  FrameWalker walker(area.bytes, area.start, area.end);
  for (std::size_t i = 0; i < area.count; ++i) {
    if (const int code = walker.next(); code != 0) return code;
    const int c = compareKeys(walker.key(), key);
    if (c < 0) continue;
    if (c == 0) {
      found = newRecord(walker.keyLength(), walker.totalLength() - walker.keyLength());
      walker.copyTo(found->bytes());
    }
    return 0;
  }
  return 0;
}

int firstInPageImage(std::span<const std::uint8_t> image, PageImage& scratch, RecordNode*& found) {
  found = nullptr;
  RecordArea area;
  if (const int code = openRecordArea(image, scratch, area); code != 0) return code;
  if (area.count == 0) return 0;
  FrameWalker walker(area.bytes, area.start, area.end);
  if (const int code = walker.next(); code != 0) return code;
  found = newRecord(walker.keyLength(), walker.totalLength() - walker.keyLength());
  walker.copyTo(found->bytes());
  return 0;
}

}  // namespace quillet::storage
