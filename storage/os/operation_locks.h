// The lock an operation holds on a file opened in compatibility sharing,
// from syncHeader to release: a writer's whole-file lock or a reader's slot.
//
// A process waiting for one file's lock while it holds another's could
// close a circle with a process that takes them the other way round. Files
// are therefore ordered by device and inode: before waiting for a file, a
// process gives up what it holds on files above it in that order as long as
// they carry no changes (their next operation takes them again, in order).
// A file above it with changes cannot be given up; the wait then ends at
// the wait limit, as every wait does. Another open of the same file in
// this process is never waited for, as its lock would never come.
#pragma once

namespace quillet::storage {

struct StorageFile;

// Takes the file's operation lock: 0, or 32 when it was not granted.
[[nodiscard]] int takeOperationLock(StorageFile& file);
// Gives it up again; nothing when the file holds none.
void giveUpOperationLock(StorageFile& file);
// Forgets the file without unlocking: its handle is being closed.
void forgetOperationLock(StorageFile& file);
// Forgets every file and frees the list itself, as in a fresh process: for
// a process that abandons its files after a fatal report and closes their
// handles itself (the fuzz harness).
void forgetAllOperationLocks();

}  // namespace quillet::storage
