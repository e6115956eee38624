// syncHeader: run first by every operation that reads the tree.  It takes
// the lock the open mode asks for, notices changes made by other processes
// (the header's change counter), and finishes or discards a log left
// pending by a flush or commit that did not end.
#pragma once

namespace quillet::storage {

struct StorageFile;

// 0 when the in-memory header is current (and locked where the mode needs
// it); kInvalidHeader (36) when the header on disk is not a valid one; 32
// when the lock was not granted within the wait limit.
// While the file is being opened it may also answer the DOS code with which
// the transaction control file named by a pending commit could not be
// opened: the file then shows its old state and its log stays pending for
// an opener that can reach that file.
[[nodiscard]] int syncHeader(StorageFile& file);

// syncHeader within an operation that cannot report a failure: an invalid
// header ends in internalError(invalidCode), a lock not granted in time in
// an internal error of its own.
void requireHeader(StorageFile& file, int invalidCode);

}  // namespace quillet::storage
