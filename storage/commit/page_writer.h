// Writing one changed page in a phase of a flush: placing it in the regions,
// logging it, or writing it home.
#pragma once

#include "storage/commit/log_entry.h"

namespace quillet::storage {

struct PageBuffer;
struct StorageFile;

// One step of a flush for one page.  Modes log and home hand the image to
// the flush's entry writer; a page that reaches its home is dropped and
// freed, so the caller must not use it afterwards.
void writePage(StorageFile& file, PageBuffer& page, WriteMode mode);

}  // namespace quillet::storage
