// The lock area: byte-range locks that processes sharing a keyed page file
// take far beyond any data.
//
// Offsets from lock_layout::kBase (2^31):
//   slot (0..1023), 1 byte      reader slot of one process in reading-only mode
//   0, 1024 bytes               whole-file lock of one writer (covers every slot)
//   1024 + id + 1, 1 byte       record lock of the 32-bit record id
// Sharing modes of open handles are kept by the file layer in a second area
// at lock_layout::kSharingBase (2^40); see dos_file_sharing.cpp.
#pragma once

#include <chrono>
#include <cstdint>

#include "storage/os/lock_layout.h"

namespace quillet::storage {

struct DiskFile;

// Internal-error codes of the locks.
inline constexpr int kErrLockFailed = 2490;      // the lock call failed other than by a held range
inline constexpr int kErrSlotPosition = 2478;    // a reader-slot lock asked with a record position
inline constexpr int kErrSlotUnlock = 2506;      // the same for the unlock

// Locks a region of the lock area and answers 1 when it is held elsewhere,
// else 0. position != 0: the record lock of position (= id + 1); position 0
// with `slot`: this process's reader slot, moving to the next slot while the
// slot is held; position 0 without: the whole-file lock. With `wait` the lock
// is retried, pausing with a short backoff, until granted or until the wait
// limit has passed. No handle, or a file system without locking, counts as
// granted.
[[nodiscard]] int lockRegion(DiskFile& disk, std::uint32_t position, bool wait, bool slot);

// How long a waiting lock keeps trying, for the whole process; a holder that
// never lets go makes the waiter fail instead of hanging.
inline constexpr std::chrono::milliseconds kDefaultLockWaitLimit{30000};
void setLockWaitLimit(std::chrono::milliseconds limit);
// Unlocks what lockRegion locked with the same arguments; errors are ignored.
void unlockRegion(DiskFile& disk, std::uint32_t position, bool slot);

// One-byte record locks; they never wait. 1 when another open holds `id`.
[[nodiscard]] int lockRecord(DiskFile& disk, std::uint32_t id);
void unlockRecord(DiskFile& disk, std::uint32_t id);

}  // namespace quillet::storage
