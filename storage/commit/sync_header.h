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
// The tree reaches it through installHeaderSync (tree/header_sync.h), with
// requireHeader for operations that cannot report a failure.
[[nodiscard]] int syncHeader(StorageFile& file);

}  // namespace quillet::storage
