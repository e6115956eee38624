// What the hostile-file tests and the fuzz harness do with a damaged file:
// open it, check it, walk every record, look some up again and, as a writer,
// change it and flush.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::storage {
struct StorageFile;
}

namespace quillet::storage::testing {

inline constexpr std::uint16_t kWalkReadOnly = 0x40;   // read-only, deny none
inline constexpr std::uint16_t kWalkReadWrite = 0x22;  // read/write, deny write

// Answers of openAndWalk, used as a child's exit status. The fatal report
// ends a process with kFatalExitStatus (internal_error.h) instead.
inline constexpr int kWalkSound = 0;
inline constexpr int kWalkInvalid = 36;  // the open answered 36
inline constexpr int kWalkRefused = 37;  // the open answered another code
inline constexpr int kWalkEndless = 71;  // the walk did not end

// Walks every record with findNext, looks a sample of them up again with
// findExact and findPrevious, moves a cursor and, when writing, inserts one
// record, deletes another, takes an id, flushes and cuts the file to its data. Answers the records walked, or -1 when the walk went
// on beyond any number a file could hold.
int walkRecords(StorageFile& file, bool writing);

// Opens the file at `path` with `mode`, checks and walks it; a writer opens
// it a second time after its flush and walks again. One of the answers above.
int openAndWalk(const std::string& path, std::uint16_t mode);

}  // namespace quillet::storage::testing
