// Each open holds shared (read) OFD locks on the sharing-area bytes that
// describe it: "has read access", "has write access", "denies read",
// "denies write", and "compatibility mode" or "explicit sharing". A new open
// conflicts when another open holds a byte that its own access or sharing
// rules out. The test (F_OFD_GETLK with a write lock) never sees the
// caller's own description, so only other opens count, including other opens
// in this process, as under DOS.
//
// Invariant: an open that succeeded holds its description bytes until its
// last descriptor closes. The whole check runs under the guard byte, taken
// exclusively by writable descriptors, so a writer's check and settle is
// atomic against every other open. Two read-only descriptors may check at
// the same time; each sets its bytes before it looks, so a conflicting pair
// can at worst both fail, never both succeed.
#include "storage/os/dos_file_sharing.h"

#include <fcntl.h>

#include <cerrno>
#include <initializer_list>
#include <utility>

#include "storage/os/dos_codes.h"
#include "storage/os/lock_area.h"

namespace quillet::storage {
namespace {

using namespace lock_layout;

struct flock rangeLock(short type, std::uint64_t start, std::uint64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}

// True when an open other than `fd`'s holds any lock on `byte`.
bool heldElsewhere(int fd, std::uint64_t byte) {
  struct flock fl = rangeLock(F_WRLCK, byte, 1);
  if (fcntl(fd, F_OFD_GETLK, &fl) < 0) return false;
  return fl.l_type != F_UNLCK;
}

struct Description {
  bool read, write, deniesRead, deniesWrite, compatibility;
};

Description describe(std::uint8_t mode) {
  const std::uint8_t access = mode & open_mode::kAccessMask;
  const std::uint8_t sharing = mode & open_mode::kSharingMask;
  return {access != open_mode::kWriteOnly, access != open_mode::kReadOnly,
          sharing == open_mode::kDenyAll || sharing == open_mode::kDenyRead,
          sharing == open_mode::kDenyAll || sharing == open_mode::kDenyWrite,
          sharing == open_mode::kCompatibility};
}

bool conflicts(int fd, const Description& d) {
  return (d.read && heldElsewhere(fd, kSharingDeniesRead)) ||
         (d.write && heldElsewhere(fd, kSharingDeniesWrite)) ||
         (d.deniesRead && heldElsewhere(fd, kSharingHasRead)) ||
         (d.deniesWrite && heldElsewhere(fd, kSharingHasWrite)) ||
         heldElsewhere(fd, d.compatibility ? kSharingExplicit : kSharingCompatibility);
}

}  // namespace

int ofdLock(int fd, int cmd, short type, std::uint64_t start, std::uint64_t length) {
  struct flock fl = rangeLock(type, start, length);
  int r;
  do {
    r = fcntl(fd, cmd, &fl);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? errno : 0;
}

std::uint16_t acquireSharing(int fd, bool fdWritable, std::uint8_t mode) {
  const int guardError = ofdLock(fd, F_OFD_SETLKW, fdWritable ? F_WRLCK : F_RDLCK, kSharingGuard, 1);
  if (guardError != 0) {
    // No locking here: DOS without file sharing enforces nothing either.
    return dosErrorFromErrno(guardError) == dos::kInvalidFunction ? dos::kOk
                                                                  : dosErrorFromErrno(guardError);
  }
  const Description d = describe(mode);
  std::uint16_t result = dos::kOk;
  for (auto [held, byte] : {std::pair{d.read, kSharingHasRead}, {d.write, kSharingHasWrite},
                            {d.deniesRead, kSharingDeniesRead}, {d.deniesWrite, kSharingDeniesWrite},
                            {d.compatibility, kSharingCompatibility},
                            {!d.compatibility, kSharingExplicit}}) {
    if (held && ofdLock(fd, F_OFD_SETLK, F_RDLCK, byte, 1) != 0) result = dos::kSharingViolation;
  }
  if (result == dos::kOk && conflicts(fd, d)) result = dos::kSharingViolation;
  if (result != dos::kOk) ofdLock(fd, F_OFD_SETLK, F_UNLCK, kSharingHasRead, kSharingLength - 1);
  ofdLock(fd, F_OFD_SETLK, F_UNLCK, kSharingGuard, 1);
  return result;
}

}  // namespace quillet::storage
