// Page images: the on-disk form of a page, and the conversions between it and
// the page's in-memory record tree.
//
//   0  u32 home address   (page number * 256 + 512, set when written)
//   4  u16 stored size    (header, child numbers and record area as stored)
//   6  u16 plain size     (the same with the record area uncoded)
//   8  u16 size estimate
//  10  u16 record count n
//  12  u8  level          (0 = leaf)
//  13  n * u32 child page numbers (index pages only), in key order
//  ..  framed records, plain or run-length coded
//  ..  0xB0 filler up to a whole number of 256-byte blocks (at most 59)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillet::storage {

struct RecordNode;

using PageImage = std::vector<std::uint8_t>;

// The codec proper, without the cache (the cache's pages go through it in
// cache/page_buffer_codec.h). Both return 0 or the internal-error code of
// the check that failed.
[[nodiscard]] int encodePageImage(const RecordNode* tree, std::uint8_t level,
                                  std::uint16_t sizeEstimate, PageImage& image);

struct DecodedPage {
  RecordNode* tree = nullptr;  // the sentinel for a page without records
  std::uint8_t level = 0;
  std::uint16_t sizeEstimate = 0;
};
// On success `out.tree` is a fresh tree owned by the caller; on failure
// nothing is allocated.
[[nodiscard]] int decodePageImage(std::span<const std::uint8_t> image, RecordNode* sentinel,
                                  DecodedPage& out);

// The record area of an image: its plain bytes (the image's own, or
// `scratch` expanded from a coded area), [start, end) within them, and the
// header's count, level and size estimate. 0 or the codec's error code.
struct RecordArea {
  const std::uint8_t* bytes = nullptr;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t count = 0;
  std::uint8_t level = 0;
  std::uint16_t sizeEstimate = 0;
};
// With `expanded`, `scratch` already holds this image's expanded area.
[[nodiscard]] int openRecordArea(std::span<const std::uint8_t> image, PageImage& scratch, RecordArea& out,
                                 bool expanded = false);

// Walks the records of an area, checking framing, key order, the end and
// the size estimate as decodePageImage does; `arenaBytes` (when given)
// receives the room the records take in a RecordArena.
[[nodiscard]] int checkRecordArea(const RecordArea& area, std::size_t* arenaBytes);

// Without building records: checks an image as decodePageImage does, or
// finds the record with `key` in an image that was checked, copying it
// into `found` (null when there is none). 0 or the codec's error code.
[[nodiscard]] int checkPageImage(std::span<const std::uint8_t> image, PageImage& scratch);
[[nodiscard]] int findInPageImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key,
                                  PageImage& scratch, RecordNode*& found, bool expanded = false);
// The same for the record with the smallest key above `key`.
[[nodiscard]] int nextInPageImage(std::span<const std::uint8_t> image, std::span<const std::uint8_t> key,
                                  PageImage& scratch, RecordNode*& found, bool expanded = false);
// Copies the first record of a checked image into `found` (null when the
// page holds none). 0 or the codec's error code.
[[nodiscard]] int firstInPageImage(std::span<const std::uint8_t> image, PageImage& scratch, RecordNode*& found);

// Writes the child page numbers of an index page's tree into its image, in
// key order, from offset 13. The image must have been made from this tree's
// records (same count).
void storeChildPageNumbers(PageImage& image, const RecordNode* tree);
void setImageHomeAddress(PageImage& image, std::uint32_t address);
// Stored size of an image (0 when it is shorter than a page header).
[[nodiscard]] std::uint16_t imageStoredSize(std::span<const std::uint8_t> image);

// Size estimate of one record in a page of `level`.
[[nodiscard]] std::size_t recordEstimate(const RecordNode& record, std::uint8_t level);
// Size estimate of a whole page tree.
[[nodiscard]] std::size_t treeEstimate(const RecordNode* tree, std::uint8_t level);

}  // namespace quillet::storage
