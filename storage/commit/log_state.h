// LogState: where this process's view of a StorageFile stands against the
// file on disk, the part that the flush, its log and recovery keep.
//
// Invariants:
//  - modified is set by every change to the tree or the header copy and
//    cleared only when a flush has written them or they were discarded;
//  - headerCurrent holds only while the header copy was read or written
//    under the lock held now; taking or dropping a lock clears it;
//  - redirects (newest first) list the entries of a pending log this view
//    reads through: a page whose home address is listed is read from its
//    logged copy; empty when no pending log is being read;
//  - oldDataEnd is the data end of the header a running flush replaces:
//    no log entry is written below it;
//  - retireLater holds while the header at offset 0 is deferredHeader: it
//    names this process's own committed log whose pages were written home
//    without a sync.  That log stays intact until the next flush's commit
//    point replaces the header, or retireDeferredLog empties it.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/page/file_header.h"

namespace quillet::storage {

// One entry of the redirect list: a logged copy of the image whose home
// is `homeAddress` lies at `logPosition`.
struct Redirect {
  std::uint32_t homeAddress = 0;
  std::uint32_t logPosition = 0;
};

struct LogState {
  bool modified = false;
  bool headerCurrent = false;
  std::vector<Redirect> redirects;  // newest first
  std::uint32_t oldDataEnd = 0;
  bool retireLater = false;
  FileHeader deferredHeader;
};

// Where the image whose home is `homeAddress` is read now: its newest
// logged copy when one is listed, else its home.
[[nodiscard]] inline std::uint32_t readPosition(const LogState& log, std::uint32_t homeAddress) {
  for (const Redirect& r : log.redirects)
    if (r.homeAddress == homeAddress) return r.logPosition;
  return homeAddress;
}

}  // namespace quillet::storage
