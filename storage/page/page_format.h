// Layout of a page image: the 13-byte page header, the child page numbers of
// an index page, the framed records and the filler. Writer, reader, checker
// and tests all take these numbers from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::storage::page_format {

// Page header fields (little-endian).
inline constexpr std::size_t kHomeAddressOffset = 0;   // u32
inline constexpr std::size_t kStoredSizeOffset = 4;    // u16
inline constexpr std::size_t kPlainSizeOffset = 6;     // u16
inline constexpr std::size_t kSizeEstimateOffset = 8;  // u16
inline constexpr std::size_t kRecordCountOffset = 10;  // u16
inline constexpr std::size_t kLevelOffset = 12;        // u8
inline constexpr std::size_t kPageHeaderSize = 13;

// An index page stores one u32 child page number per record after the header.
inline constexpr std::size_t kChildNumberSize = 4;

// Flag byte of a framed record.
inline constexpr std::uint8_t kTotalLengthFollows = 0x80;
inline constexpr std::uint8_t kKeyLengthFollows = 0x40;
inline constexpr std::uint8_t kSharedMask = 0x3F;
inline constexpr std::size_t kMaxShared = 63;

// A record adds its total length plus this to the page's size estimate
// (plus kChildNumberSize in an index page).
inline constexpr std::size_t kRecordOverhead = 5;

// Records (key plus data) must be shorter than this.
inline constexpr std::size_t kRecordLimit = 15094;

// Longest key a tree can hold: two separators of it, each with its child
// number, fit one index page, so every index level has two children or more
// and the tree stops rising. A longer key's separators could only ever sit
// one to a page.
inline constexpr std::size_t kMaxKeyLength = (kRecordLimit - kPageHeaderSize) / 2 - kRecordOverhead - kChildNumberSize;
static_assert(kMaxKeyLength == 7531);
// Longest record (key plus data): one alone in a leaf stays within the
// split bound.
inline constexpr std::size_t kMaxRecordLength = kRecordLimit - kPageHeaderSize - kRecordOverhead;
static_assert(kMaxRecordLength == 15076);

// Pages are split above these bounds: always beyond kSplitEstimate, and
// beyond kSplitEstimateManyRecords when they hold more than kSplitRecords.
inline constexpr std::size_t kSplitEstimate = kRecordLimit;
inline constexpr std::size_t kSplitEstimateManyRecords = 4096;
inline constexpr std::size_t kSplitRecords = 20;
constexpr bool beyondSplitLimits(std::size_t sizeEstimate, std::size_t recordCount) {
  return sizeEstimate > kSplitEstimate ||
         (sizeEstimate > kSplitEstimateManyRecords && recordCount > kSplitRecords);
}

// Images are whole 256-byte blocks, at most 59 of them, filled with 0xB0.
inline constexpr std::size_t kBlockSize = 256;
inline constexpr std::size_t kMaxBlocks = 59;
inline constexpr std::size_t kMaxImageSize = kBlockSize * kMaxBlocks;  // 15104
inline constexpr std::uint8_t kFiller = 0xB0;

// The run-length coder works into a buffer this much longer than its input.
inline constexpr std::size_t kCodingSlack = 10;

// Internal-error codes of the codec.
inline constexpr int kErrorImageHeader = 1600;   // sizes, count or level do not fit the image
inline constexpr int kErrorCoding = 1601;        // run-length coded area damaged
inline constexpr int kErrorFraming = 1602;       // a framed record's flags or lengths are damaged
inline constexpr int kErrorKeyOrder = 1603;      // keys not strictly ascending
inline constexpr int kErrorEstimate = 1604;      // size estimate below the records' or above the limit
inline constexpr int kErrorHomeAddress = 1605;   // image read for one page belongs to another
inline constexpr int kErrorPlainSize = 1612;     // records do not end at the plain size
inline constexpr int kErrorOverEstimate = 1669;  // serialized page longer than its estimate
inline constexpr int kErrorImageTooLong = 1688;  // image would exceed kMaxImageSize

}  // namespace quillet::storage::page_format
