// Applying a log on disk and retiring it: what the second phase of a flush
// and a roll forward share (flush.h, recovery.h).
#pragma once

#include <cstdint>

#include "storage/page/page_format.h"

namespace quillet::storage {

class FileHeader;
struct DiskFile;

// A log entry is a page image or the header.
inline constexpr std::uint32_t kMaxEntrySize = page_format::kMaxImageSize;

inline constexpr int kErrLogEntry = 2188;  // a log entry whose size leaves the log

// Copies every entry of the log `header` names to its home address.
void applyLog(DiskFile& disk, const FileHeader& header);
// Declares the log on disk empty (log start = log end = data end) between
// two commits to disk.
void resetLog(DiskFile& disk);
// Drops a pending log that will never be applied: resetLog, except that a
// file whose log was its first flush is cut back to no bytes, as it was.
void dropLog(DiskFile& disk);

}  // namespace quillet::storage
