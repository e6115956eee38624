// Writing one entry (a page image or the header) during a flush.  Both
// begin with the same six bytes: home address (u32) and stored size (u16).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::storage {

class FileHeader;
struct DiskFile;
struct LogState;

// How a flush treats a page (writePage) or an entry (writeEntry).
enum class WriteMode : int {
  place = 0,  // serialize and give the page its place in the regions
  log = 1,    // write into the log (or home, when beyond the old data end)
  home = 2,   // write to its home address
};

// Writes the entry's blocks at its home address, or, in log mode when the
// home lies below the log's old data end, at the header's log end (which
// then advances).  Returns the file position used.
std::uint32_t writeEntry(DiskFile& disk, FileHeader& header, const LogState& log, std::uint8_t* entry,
                         std::size_t length, WriteMode mode);

}  // namespace quillet::storage
