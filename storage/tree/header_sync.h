// The tree reads only under a current header.  Making it current is
// syncHeader's work (commit/sync_header.h), which may finish a pending log
// through the tree's own steps; the commit layer installs it here when a
// file is set up (initStorageFile), so the tree never calls up to it.
#pragma once

namespace quillet::storage {

struct StorageFile;

using HeaderSync = int (*)(StorageFile& file);

// Sets the step that makes a file's header current, for every file; set
// once, before any file is used.
void installHeaderSync(HeaderSync sync);

// The installed step's answer for `file` (syncHeader's codes).
[[nodiscard]] int syncTreeHeader(StorageFile& file);

// The same within an operation that cannot report a failure: an invalid
// header ends in internalError(invalidCode), a lock not granted in time in
// an internal error of its own.
void requireHeader(StorageFile& file, int invalidCode);

}  // namespace quillet::storage
