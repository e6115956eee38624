// Writing one entry (a page image or the header) during a flush.  Both
// begin with the same six bytes: home address (u32) and stored size (u16).
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/commit/page_writer.h"

namespace quillet::storage {

struct StorageFile;

// Writes the entry's blocks at its home address, or, in log mode when the
// home lies below the old data end, at the log end (which then advances).
// Returns the file position used.
std::uint32_t writeEntry(StorageFile& file, std::uint8_t* entry, std::size_t length,
                         WriteMode mode);

}  // namespace quillet::storage
