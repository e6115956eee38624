// Bringing the in-memory header copy up to date with the file.
#pragma once

namespace quillet::storage {

struct StorageFile;

// 0 when the header copy is current (a file of length 0, and a store that
// was never opened, read as a new empty file), or kInvalidHeader when the
// file's first bytes are not a sound header.  A header that changed on disk
// since it was last read replaces the copy and empties the page cache.
[[nodiscard]] int syncHeader(StorageFile& file);

}  // namespace quillet::storage
