// A failure that a full disk caused, told apart from a refusal: a write
// stopped short latches the same code 5 (Access Denied) that a refused
// write gives, and only the disk file's own mark says which it was.
#pragma once

#include <string_view>

namespace quillet::storage {

struct DiskFile;

// The last failed write to `disk` stopped at a full disk.
bool stoppedAtFullDisk(const DiskFile& disk);

// What a report of `code` adds when a write stopped at a full disk:
// ": disk full" for the code such a write latches, otherwise nothing.
std::string_view diskFullNote(int code, bool stoppedAtFullDisk);

}  // namespace quillet::storage
