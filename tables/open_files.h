// The process-wide list of physical files the table layer has open. Tables
// of one physical file share its entry and its PhysicalFile; the file is
// closed when the last of them is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tables/open_file.h"
#include "tables/physical_file.h"

namespace quillet::tables {

// Attaches the physical file `name`: the entry already open, or a new one
// opened with `owner` and `mode`. Returns 0 with `out` set, or the open's
// error with nothing attached.
[[nodiscard]] uint16_t attachFile(const std::string& name, const std::string& owner, uint16_t mode,
                                  OpenFile*& out);

// Gives up one use; the last one closes the file and removes the entry,
// the others let other programs in.
void releaseFile(OpenFile* entry);

// The entry holding `store`, or none.
OpenFile* openFileOf(const RecordStore* store);
// The entry named `name`, or none.
OpenFile* findOpenFile(const std::string& name);

// Closes the entry's file, removes the file from disk and the entry from the
// list, whatever its use count. 0 or the delete's error.
[[nodiscard]] uint16_t removeFile(OpenFile* entry);

}  // namespace quillet::tables
