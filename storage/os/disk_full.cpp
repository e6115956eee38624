/*
 * Passes on the disk's full-disk mark and words it as a suffix for error reports.
 */
#include "storage/os/disk_full.h"

#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"

namespace quillet::storage {

bool stoppedAtFullDisk(const DiskFile& disk) { return disk.diskFull; }

// Both results view string literals, so the returned view never dangles.
std::string_view diskFullNote(int code, bool stoppedAtFullDisk) {
  return code == dos::kAccessDenied && stoppedAtFullDisk ? ": disk full" : "";
}

}  // namespace quillet::storage
