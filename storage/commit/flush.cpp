#include "storage/commit/flush.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/cache/page_cache.h"
#include "storage/commit/log_apply.h"
#include "storage/commit/log_entry.h"
#include "storage/commit/new_file.h"
#include "storage/commit/operation_locks.h"
#include "storage/commit/page_writer.h"
#include "storage/commit/recovery.h"
#include "storage/endian.h"
#include "storage/file_damage.h"
#include "storage/format.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/lock_area.h"
#include "storage/page/file_header.h"
#include "storage/page/page_format.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/page_renumber.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

namespace {

// Runs writePage in `mode` on the first `count` pages of the dirty ring, in
// ring order.  A page written home leaves the ring, so the successor is
// taken before the call.
void writeDirtyPages(StorageFile& file, std::uint32_t count, WriteMode mode) {
  PageBuffer* page = file.cache.dirtyRing;
  for (std::uint32_t i = 0; i < count && page != nullptr; ++i) {
    PageBuffer* next = page->ringNext;
    writePage(file, *page, mode);
    page = next;
  }
}

// The whole-file lock around in-place writes, for the one writer of a
// deny-write file (readers in compatibility sharing hold reader slots).
// False when the readers did not let go within the wait limit.
bool lockForInPlaceWrites(DiskFile& disk, const OpenMode& mode) {
  return !mode.denyWrite || lockRegion(disk, 0, true, false) == 0;
}
void unlockAfterInPlaceWrites(DiskFile& disk, const OpenMode& mode) {
  if (mode.denyWrite) unlockRegion(disk, 0, false);
}

void dropMarker(StorageFile& file) {
  const std::uint8_t key[] = {kMarkerKey};
  RecordPtr probe(makeRecord(key));
  deleteRecord(file, findExact(file, *probe));
}

// Whether `atZero`, read at offset 0, is the header this process wrote there
// naming its own committed log, whose retirement it put off.
bool isDeferredLog(const LogState& log, const FileHeader& atZero) {
  return log.retireLater && std::memcmp(atZero.data(), log.deferredHeader.data(), kHeaderSize) == 0;
}

// Bytes a log takes: every changed page placed below the old data end, and
// the header.
std::uint32_t logLength(const PageCache& cache, std::uint32_t oldDataEnd) {
  std::uint32_t length = kHeaderSize;
  const PageBuffer* page = cache.dirtyRing;
  for (std::uint32_t i = 0; i < cache.dirtyCount && page != nullptr; ++i, page = page->ringNext) {
    if (pageOffset(static_cast<std::uint32_t>(page->pageNumber)) < oldDataEnd)
      length += static_cast<std::uint32_t>(page->image.size());
  }
  return length;
}

// Where the log goes.  A deferred log still named at offset 0 must survive
// until the new header replaces it: the new log and the pages written home
// at once go before it when they fit, else behind it (pages up to its end
// are then logged).  So two logs take turns and the file stops growing.
std::uint32_t placeLog(const FileHeader& header, const PageCache& cache, LogState& log,
                       const FileHeader& old) {
  const std::uint32_t start = std::max(dataEnd(header), log.oldDataEnd);
  if (!logPending(old) || std::uint64_t{start} + logLength(cache, log.oldDataEnd) <= old.logStart())
    return start;
  log.oldDataEnd = std::max(log.oldDataEnd, old.logEnd());
  return std::max(dataEnd(header), log.oldDataEnd);
}

// The header at offset 0 as it is on disk: the old state, which nothing
// written before the commit point may touch, and the header put back or
// kept when the flush fails.  The one in memory cannot serve: freeing a
// page already shrank its regions and moved its root.  A file that never
// completed a flush gets the empty header first, durable before any page
// reaches the file: a reader opening it during this flush finds an empty
// file, and a cut leaves nothing a reader could take for damage.  The old
// state may name this process's deferred log (its own header, pages home).
// False when the disk holds no sound old state to log against (another log
// still pending, a header that is not one) or the empty header could not be
// written.
bool takeOldHeader(DiskFile& disk, const LogState& log, FileHeader& old) {
  const std::uint32_t got = readBlocks(disk, 0, kHeaderSize, old.data());
  if (got == kHeaderSize && old.hasSignature() && !neverFlushed(old))
    return !logPending(old) || isDeferredLog(log, old);
  const bool cutNewFile = got == kHeaderSize ? old.hasSignature()
                                             : got == 0 || isCutEmptyHeader(old.data(), got, disk.keyBlock.get());
  if (!cutNewFile) return false;
  old = emptyFileHeader();
  writeBlocks(disk, 0, kHeaderSize, old.data());
  commitToDisk(disk);
  return disk.writeError == 0;
}

// The header write at offset 0 failed and may have torn the header, which
// then may or may not name the log.  Puts the old one back, so that the
// reported failure really leaves the old state, and answers the error.
int putOldHeaderBack(StorageFile& file, const FileHeader& old) {
  const int code = file.disk->writeError;
  file.disk->writeError = 0;
  if (dataEnd(old) == kHeaderSize) {
    setFileSize(*file.disk, 0);  // the file held no flushed tree yet
  } else {
    writeBlocks(*file.disk, 0, kHeaderSize, old.data());
  }
  commitToDisk(*file.disk);
  discardChanges(file);
  return code;
}

}  // namespace

int flush(StorageFile& file) {
  // A marker left by an earlier multi-file commit would tie this flush's log
  // to that commit's id, which a later commit may take again: a single-file
  // flush must always roll forward.
  if (file.log.modified && file.mode.opened && file.header.changeCounter() != 0) dropMarker(file);
  const int result = writeLog(file);
  if (result == 0) applyChanges(file, LogRetirement::later);
  return result;
}

void retireDeferredLog(StorageFile& file) {
  if (!file.log.retireLater) return;
  // After a failed write the log stays pending for the next opener; one
  // no longer named at 0 was completed by a roll forward.
  FileHeader atZero;
  const bool named = file.mode.opened && file.disk->writeError == 0 &&
                     readBlocks(*file.disk, 0, kHeaderSize, atZero.data()) == kHeaderSize &&
                     isDeferredLog(file.log, atZero);
  file.log.retireLater = false;
  if (named) resetLog(*file.disk);
}

int writeLog(StorageFile& file) {
  if (!file.log.modified) return 0;
  // invariant: nothing more is written to a file found damaged (file_damage.h).
  if (damageOf(*file.disk) != 0) {
    discardChanges(file);
    return dos::kAccessDenied;
  }
  if (!file.mode.opened) {
    discardChanges(file);
    return file.disk->writeError;
  }
  // invariant: a new log never replaces one that is still pending on disk
  // (a commit whose outcome could not be decided, or a log this process
  // could not complete); the changes are refused and the disk keeps both.
  if (logPending(file.header)) {
    discardChanges(file);
    return dos::kAccessDenied;
  }
  file.disk->writeError = 0;
  FileHeader old;
  if (!takeOldHeader(*file.disk, file.log, old)) {
    // A new file whose empty header could not be written holds no bytes again.
    if (file.disk->writeError != 0) return putOldHeaderBack(file, old);
    discardChanges(file);
    return dos::kAccessDenied;
  }
  file.log.oldDataEnd = dataEnd(old);

  // Give every changed page its final size and place.
  writeDirtyPages(file, file.cache.dirtyCount, WriteMode::place);
  FilePageMover pages(file);
  compactRegions(file.header, pages);

  const std::uint32_t logStart = placeLog(file.header, file.cache, file.log, old);
  file.header.setLogStart(logStart);
  file.header.setLogEnd(logStart);
  file.header.setChangeCounter(file.header.changeCounter() + 1);

  // Pages beyond the old data end go home now; the others into the log,
  // and the new header last.
  writeDirtyPages(file, file.cache.dirtyCount, WriteMode::log);
  (void)writeEntry(*file.disk, file.header, file.log, file.header.data(), kHeaderSize, WriteMode::log);
  if (file.disk->writeError != 0) {
    // A new file must not keep a torn header or pages without one.
    if (dataEnd(old) == kHeaderSize) return putOldHeaderBack(file, old);
    const int code = file.disk->writeError;
    discardChanges(file);
    return code;
  }

  // Commit point of a single file: the old header names the durable log.
  commitToDisk(*file.disk);
  FileHeader naming = old;
  naming.setLogStart(file.header.logStart());
  naming.setLogEnd(file.header.logEnd());
  writeBlocks(*file.disk, 0, kHeaderSize, naming.data());
  if (file.disk->writeError != 0) return putOldHeaderBack(file, old);
  commitToDisk(*file.disk);
  // A deferred log named before is replaced; its pages went to disk with
  // the sync of this log.
  file.log.retireLater = false;
  return 0;
}

void applyChanges(StorageFile& file, LogRetirement retirement) {
  if (!file.log.modified) return;
  if (!file.mode.opened) {
    discardChanges(file);
    return;
  }
  if (!lockForInPlaceWrites(*file.disk, file.mode)) {
    // The committed log stays pending; the next operation reads the header
    // again and completes it.
    discardChanges(file);
    return;
  }
  writeDirtyPages(file, file.cache.dirtyCount, WriteMode::home);
  writeBlocks(*file.disk, 0, kHeaderSize, file.header.data());
  // Only the one writer of a deny-write file keeps its log: other writers
  // would meet it and roll it forward behind this process's back.
  const bool later = retirement == LogRetirement::later && file.mode.denyWrite;
  if (!later) resetLog(*file.disk);
  unlockAfterInPlaceWrites(*file.disk, file.mode);
  file.log.retireLater = later && file.disk->writeError == 0;
  if (file.log.retireLater) file.log.deferredHeader = file.header;
  file.log.modified = false;
  if (file.disk->writeError != 0) {
    // The log on disk is still pending while some pages at home may be old:
    // read the header again next time, which completes the log.
    file.header.clearSignature();
  } else {
    const std::uint32_t end = dataEnd(file.header);
    file.header.setLogStart(end);
    file.header.setLogEnd(end);
  }
}

int release(StorageFile& file) {
  const int result = flush(file);
  if (file.log.headerCurrent) {
    if (file.mode.compatibilitySharing) giveUpOperationLock(*file.disk);
    file.log.headerCurrent = false;
  }
  return result;
}

void enterSharedMode(StorageFile& file) {
  (void)release(file);
  file.mode.readingOnly = true;
}

void enterExclusiveMode(StorageFile& file) {
  if (file.mode.readingOnly) (void)release(file);
  file.mode.readingOnly = false;
}

void discardChanges(StorageFile& file) {
  if (!file.log.modified) return;
  file.log.modified = false;
  // Nothing of the abandoned state may survive, not even in the header
  // copy: a file with no bytes on disk starts again from an empty tree.
  dropCache(file.cache, file.log);
  file.header.reset();
  file.cache.tempPageCounter = 0;
}

}  // namespace quillet::storage
