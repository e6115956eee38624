// Recovery of a log left pending on disk: finding the logged entries,
// deciding a multi-file commit through its transaction control file, and
// rolling the log forward or back.
//
// A pending log with a marker record (key 0xFF) whose transaction id is
// still in the named control file belongs to a commit that never reached
// its commit point and is rolled back; any other pending log is rolled
// forward.  When the control file cannot be opened, the outcome is unknown
// and the file keeps its old state without touching the log.
#pragma once

#include <cstdint>
#include <string>

#include "storage/page/file_header.h"

namespace quillet::storage {

struct DiskFile;
struct LogState;
struct StorageFile;

// Whether the header copy still stands on a log pending on disk: read
// through in reading-only mode, or left undecided. Such a log is completed
// or dropped by a later syncHeader; nothing may be written over it before.
[[nodiscard]] inline bool logPending(const FileHeader& header) {
  return header.logStart() != header.logEnd();
}

// Fills the log's redirect list from the log named by `header` and reads
// the newest header from the log into it.  False when the log is not sound.
[[nodiscard]] bool readPendingLog(DiskFile& disk, FileHeader& header, LogState& log);

enum class CommitOutcome { committed, pending, unknown };

struct MarkerCheck {
  CommitOutcome outcome = CommitOutcome::committed;
  int error = 0;  // the control file's open error when unknown
};

// Looks at the marker record of the tree now visible and its control file.
[[nodiscard]] MarkerCheck markerPending(StorageFile& file);

// Makes the old state current again: the header at offset 0, no redirects;
// unless reading-only or `keepLog`, the log on disk is emptied.  Unless
// `keepLog` the log is done with (its commit never happened) and may be
// written over.  False when that header is not sound.
[[nodiscard]] bool rollBack(StorageFile& file, bool keepLog);
// Writes the log home and empties it.  A reader only keeps seeing the new
// state through the redirect list.
void rollForward(StorageFile& file);

// Key and data of the marker record of a multi-file commit.
inline constexpr std::uint8_t kMarkerKey = 0xFF;
struct Marker {
  std::uint32_t transactionId = 0;
  std::string controlFile;
};
[[nodiscard]] bool parseMarker(const std::uint8_t* data, std::size_t length, Marker& out);

}  // namespace quillet::storage
