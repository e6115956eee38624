// Sharing modes between opens of the same file, enforced with open-file
// description locks in the sharing area of the lock layout. Linux itself
// enforces none of them; every opener that goes through this layer takes
// part.
#pragma once

#include <cstdint>

namespace quillet::storage {

// Records the access and sharing of a new open on descriptor `fd` and checks
// them against every other open of the file. Answers 0, 32 when they
// conflict (the descriptor then holds no sharing locks), or 0 without any
// enforcement when the file system offers no locks.
// One F_OFD_* lock call on [start, start + length), retried after EINTR;
// answers 0 or the errno value.
int ofdLock(int fd, int cmd, short type, std::uint64_t start, std::uint64_t length);

[[nodiscard]] std::uint16_t acquireSharing(int fd, bool fdWritable, std::uint8_t mode);

}  // namespace quillet::storage
