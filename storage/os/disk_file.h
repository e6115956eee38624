// DiskFile: the physical side of one StorageFile, with positioned block I/O
// through the optional cipher.
//
// Invariant: once a write failed, writeError holds its DOS code and no
// further write reaches the disk until the latch is cleared (at the start of
// a flush's write phase), so a failed flush never leaves later pages on disk
// behind an earlier hole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "storage/os/cipher.h"
#include "storage/os/dos_file.h"

namespace quillet::storage {

struct DiskFile {
  std::uint16_t writeError = 0;   // DOS code of the first failed write, or 0
  // The last write failure was a write stopped short, as by a full disk (it
  // latches 5, the code the error texts have for it).
  bool diskFull = false;
  // Internal-error code of the first damage found in the file (file_damage.h),
  // or 0. A damaged file takes no further write.
  int damage = 0;
  std::uint16_t readerSlot = 0;   // 0..1023, this process's byte in the slot area
  DosHandle handle = kNoHandle;
  std::unique_ptr<KeyBlock> keyBlock;  // null when the file is not enciphered
  std::optional<FileIdentity> identity;  // of the open file, where the layer tells it
};

// A DiskFile without handle or key block, its reader slot starting at the
// low 10 bits of the clock in hundredths of a second.
std::unique_ptr<DiskFile> newDiskFile();

// The file behind `disk` holds damage the check numbered `code` found. Marks
// the disk (the first code stays) and unwinds to the damage guard, or ends
// the program (file_damage.h).
[[noreturn]] void fileDamaged(DiskFile& disk, int code);
// The internal-error code of the first damage found in the file, or 0.
int damageOf(const DiskFile& disk);

// Moves `count` bytes at `position` without the cipher. 0 when there is no
// handle, count is 0, or (for a write) the latch is set. A failed write
// latches its code and transfers 0; a short write, a write to a damaged
// file, or one that would reach the lock area, latches 5. A failed read is
// damage of the file (file_damage.h).
std::uint32_t rawTransfer(DiskFile& disk, std::uint32_t position, bool write, std::uint32_t count,
                          std::uint8_t* buffer);

// Internal-error codes of the transfers.
inline constexpr int kErrReadNotBlocks = 2559;   // a block read of a count not a multiple of 64
inline constexpr int kErrWriteNotBlocks = 2569;  // a block write of such a count
inline constexpr int kErrShortRead = 2179;       // readExact got fewer bytes than asked
inline constexpr int kErrCommitDuplicate = 2461; // the handle could not be duplicated to commit it
inline constexpr int kErrCommitClose = 2463;     // closing the duplicate (the commit) failed

// Block transfers: count must be a multiple of 64. Reads decipher only when
// every byte arrived; writes leave the caller's buffer unchanged.
std::uint32_t readBlocks(DiskFile& disk, std::uint32_t position, std::uint32_t count,
                         std::uint8_t* buffer);
void writeBlocks(DiskFile& disk, std::uint32_t position, std::uint32_t count,
                 const std::uint8_t* buffer);
// readBlocks that must deliver exactly count bytes.
void readExact(DiskFile& disk, std::uint32_t position, std::uint32_t count, std::uint8_t* buffer);

// Everything written through the handle is on the disk and the length is
// current when this returns; a failed commit is latched as a failed write.
void commitToDisk(DiskFile& disk);
// Leaves the file exactly `size` bytes long, growing or cutting it.
void setFileSize(DiskFile& disk, std::uint32_t size);

}  // namespace quillet::storage
