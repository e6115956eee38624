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

struct DiskFile;
struct LogState;

// Takes the operation lock of the file on `disk`, a reader's slot when it
// was opened reading only: 0, or 32 when it was not granted.  Giving the
// lock up, now or to clear the way for another file, clears the header
// mark of `log`, which must live while the lock is held.
[[nodiscard]] int takeOperationLock(DiskFile& disk, LogState& log, bool readingOnly);
// Gives it up again; nothing when the file holds none.
void giveUpOperationLock(const DiskFile& disk);
// Forgets the file without unlocking: its handle is being closed or its
// disk file replaced.
void forgetOperationLock(const DiskFile& disk);
// Forgets every file and frees the list itself, as in a fresh process: for
// a process that abandons its files after a fatal report and closes their
// handles itself (the fuzz harness).
void forgetAllOperationLocks();

}  // namespace quillet::storage
