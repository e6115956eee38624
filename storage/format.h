// On-disk constants of the keyed page file: the 512-byte header, the block
// grid, the size-class regions and the open mode word.  Page images have
// theirs in page_format.h, the lock area in lock_area.h.
// Every reader and writer of the format takes its numbers from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "storage/os/dos_codes.h"
#include "storage/os/lock_layout.h"
#include "storage/page/page_format.h"

namespace quillet::storage {

// --- File layout ---------------------------------------------------------
// Offset 0 holds the header; page number n lives at n * kBlockSize + kHeaderSize.
inline constexpr std::uint32_t kHeaderSize = 512;
inline constexpr std::uint32_t kBlockSize = page_format::kBlockSize;

// A stored size rounded up to whole blocks: the length an image occupies.
constexpr std::uint32_t roundToBlock(std::uint32_t n) {
  return (n + kBlockSize - 1) / kBlockSize * kBlockSize;
}

// --- Header fields (offsets into the 512-byte header) ---------------------
inline constexpr std::uint32_t kHdrHomeAddress = 0x00;    // u32, always 0
inline constexpr std::uint32_t kHdrSize = 0x04;           // u16, 512
inline constexpr std::uint32_t kHdrLogStart = 0x06;       // u32
inline constexpr std::uint32_t kHdrLogEnd = 0x0A;         // u32
inline constexpr std::uint32_t kHdrSignature = 0x0E;      // 4 bytes "kEsT"
inline constexpr std::uint32_t kHdrReserved = 0x12;       // u16, 0
inline constexpr std::uint32_t kHdrIdCounter = 0x14;      // 4 bytes, big-endian
inline constexpr std::uint32_t kHdrChangeCounter = 0x18;  // u32
inline constexpr std::uint32_t kHdrRootPage = 0x1C;       // u32 (-1: temporary)
inline constexpr std::uint32_t kHdrRegionStarts = 0x20;   // 60 x u32
inline constexpr std::uint32_t kHdrRegionEnds = 0x110;    // 60 x u32

inline constexpr std::array<std::uint8_t, 4> kSignature = {0x6B, 0x45, 0x73, 0x54};
inline constexpr std::uint32_t kIdCounterWidth = 4;
// The id counter's first byte must stay below this value.
inline constexpr std::uint8_t kIdCounterLimit = 0xFE;

// --- Size classes ----------------------------------------------------------
// Region k holds pages of k blocks (page images: see page_format.h).
inline constexpr int kMaxPageBlocks = static_cast<int>(page_format::kMaxBlocks);  // 59
inline constexpr int kRegionCount = kMaxPageBlocks + 1;                           // regions 0..59

// Size estimate of a page without records: its header.
inline constexpr std::uint16_t kEmptyPageEstimate = page_format::kPageHeaderSize;

// Data must stay below the lock area; this bounds every region end.
inline constexpr std::uint32_t kMaxDataBlocks =
    static_cast<std::uint32_t>((lock_layout::kBase - kHeaderSize) / kBlockSize);

// --- Open mode word ----------------------------------------------------------
// The low byte (access and sharing, see open_mode) goes to the DOS open.
inline constexpr std::uint16_t kModeLowByte = 0x00FF;
inline constexpr std::uint16_t kModeCreate = 0x0100;    // create when missing
inline constexpr std::uint16_t kModeTruncate = 0x0200;  // cut to length 0 after opening
// The engine tells sharing modes apart only by these two bits:
// 0 compatibility sharing (also deny none), 0x20 deny write.
inline constexpr std::uint8_t kShareEngineMask = 0x30;
// Without locking, modes that need engine locks become these.
inline constexpr std::uint8_t kFallbackWriteMode = open_mode::kReadWrite | open_mode::kDenyAll;
inline constexpr std::uint8_t kFallbackReadMode = open_mode::kReadOnly | open_mode::kDenyAll;

// --- Result codes ------------------------------------------------------------
inline constexpr int kInvalidHeader = 36;

}  // namespace quillet::storage
