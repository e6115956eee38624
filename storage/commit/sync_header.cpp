#include "storage/commit/sync_header.h"

#include <cstring>

#include "storage/cache/page_cache.h"
#include "storage/commit/new_file.h"
#include "storage/commit/operation_locks.h"
#include "storage/commit/recovery.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/lock_area.h"
#include "storage/page/file_header.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

bool logBoundsAreSound(const FileHeader& header) {
  return header.logStart() >= kHeaderSize && header.logStart() < header.logEnd() &&
         header.logEnd() <= lock_layout::kBase;
}

// The header just read names a pending log: make the state it decides
// current.  Returns 0, or while opening the control file's error when the
// outcome cannot be decided.
int recoverPendingLog(StorageFile& file) {
  if (!readPendingLog(*file.disk, file.header, file.log)) return kInvalidHeader;
  const MarkerCheck check = markerPending(file);
  switch (check.outcome) {
    case CommitOutcome::pending:
      return rollBack(file, false) ? 0 : kInvalidHeader;
    case CommitOutcome::unknown:
      if (!rollBack(file, true)) return kInvalidHeader;
      return file.mode.opened ? 0 : check.error;
    case CommitOutcome::committed:
      rollForward(file);
      return 0;
  }
  return 0;
}

// A file that never completed a flush holds nothing to keep: a writer cuts
// it back to no bytes, so that the remains of a cut first flush (a torn or
// empty header, pages behind it) are gone before its own first flush.
void cutBackNewFile(DiskFile& disk, const OpenMode& mode) {
  if (mode.readingOnly) return;
  setFileSize(disk, 0);
  commitToDisk(disk);
}

// Whether a view read through a log, `view` being the header logged last
// in it, still stands: the header at 0 (`atZero`) names that same log, and
// the log still ends with that header.  Every flush logs a header with a
// change counter of its own, so the log was not written again meanwhile.
// (An undecided log's view is the header at 0, which never matches.)
bool stillReadingThrough(DiskFile& disk, const FileHeader& view, const FileHeader& atZero) {
  if (!logPending(view) || atZero.logStart() != view.logStart() || atZero.logEnd() != view.logEnd())
    return false;
  FileHeader logged;
  return readBlocks(disk, view.logEnd() - kHeaderSize, kHeaderSize, logged.data()) == kHeaderSize &&
         std::memcmp(logged.data(), view.data(), kHeaderSize) == 0;
}

}  // namespace

int syncHeader(StorageFile& file) {
  // A header given up by discardChanges is read again even within an
  // operation; the locks below are taken again by the same open, which is
  // harmless.
  if (file.log.headerCurrent && file.header.hasSignature()) return 0;
  if (file.mode.compatibilitySharing && takeOperationLock(*file.disk, file.log, file.mode.readingOnly) != 0) return dos::kSharingViolation;
  file.log.headerCurrent = true;
  // Alone with the file, nothing changes behind this process; but a log met
  // in reading-only mode, or left undecided, must be dealt with before this
  // process writes a log of its own over it.
  if (!file.mode.compatibilitySharing && file.header.hasSignature() &&
      (!logPending(file.header) || file.mode.readingOnly))
    return 0;

  FileHeader buffer;
  const std::uint32_t got = readBlocks(*file.disk, 0, kHeaderSize, buffer.data());
  if (got == 0 || isCutEmptyHeader(buffer.data(), got, file.disk->keyBlock.get())) {
    if (got != 0) cutBackNewFile(*file.disk, file.mode);
    file.header.setSignature();
    return 0;
  }
  if (got != kHeaderSize || !buffer.hasSignature()) return kInvalidHeader;
  // With a log pending the header at 0 is replaced by the logged one, which
  // is checked instead: the one at 0 may be torn by a write cut short.
  if (buffer.logStart() == buffer.logEnd() ? !headerIsSound(buffer) : !logBoundsAreSound(buffer))
    return kInvalidHeader;
  // A reader that sees a state through a log reads the header again in
  // full: the writer may empty that log and write the next one without
  // moving the change counter at 0 past the one read from the log.  An
  // undecided log is looked at again, too.  And a log left pending by a
  // process that ended in its flush leaves the counter at 0 as it was.
  if (file.header.hasSignature() && !logPending(file.header) && !logPending(buffer) &&
      buffer.changeCounter() <= file.header.changeCounter())
    return 0;
  if (file.mode.readingOnly && stillReadingThrough(*file.disk, file.header, buffer)) return 0;

  dropCache(file.cache, file.log);
  file.header = buffer;
  if (neverFlushed(buffer)) cutBackNewFile(*file.disk, file.mode);
  if (file.header.logStart() == file.header.logEnd()) return 0;
  const int result = recoverPendingLog(file);
  if (result != 0) {
    // Nothing of an undecided or damaged state may stay for a later open.
    dropCache(file.cache, file.log);
    file.header.reset();
  }
  return result;
}

}  // namespace quillet::storage
