// Writing one changed page in a phase of a flush: placing it in the regions,
// logging it, or writing it home.
#pragma once

namespace quillet::storage {

struct PageBuffer;
struct StorageFile;

// How writePage treats a page during a flush.
enum class WriteMode : int {
  place = 0,  // serialize and give the page its place in the regions
  log = 1,    // write into the log (or home, when beyond the old data end)
  home = 2,   // write to its home address
};

// One step of a flush for one page.  Modes log and home hand the image to
// the flush's entry writer; a page that reaches its home is dropped and
// freed, so the caller must not use it afterwards.
void writePage(StorageFile& file, PageBuffer& page, WriteMode mode);

}  // namespace quillet::storage
