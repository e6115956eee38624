#include "storage/commit/recovery.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storage/cache/page_cache.h"
#include "storage/commit/log_apply.h"
#include "storage/endian.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/os/lock_area.h"
#include "storage/page/file_header.h"
#include "storage/page/page_format.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

namespace {

constexpr std::uint16_t kControlFileLookupMode = 0x40;  // read-only, deny none


// Whether the control file at `path` still holds the record of `id`.
// Set while a control file is opened to decide a commit. A control file is
// only ever flushed alone and so never holds a marker; one met during the
// lookup means damage, and following it could lead back to the file being
// recovered (a marker naming its own file, or A naming B naming A) without end.
bool lookingUpControlFile = false;

MarkerCheck lookUpTransaction(const std::string& path, std::uint32_t id) {
  struct LookupScope {
    LookupScope() { lookingUpControlFile = true; }
    ~LookupScope() { lookingUpControlFile = false; }
  } scope;
  MarkerCheck check;
  StorageFile control;
  initStorageFile(control);
  const int opened = openStorageFile(control, path.c_str(), nullptr, kControlFileLookupMode);
  if (opened != 0) {
    check.outcome = CommitOutcome::unknown;
    check.error = opened;
    closeStorageFile(control);
    return check;
  }
  // A control file whose tree was never written holds no transaction.
  if (control.header.changeCounter() != 0) {
    std::array<std::uint8_t, 4> key{};
    storeLe32(key.data(), id);
    RecordPtr probe(makeRecord(key));
    if (findExact(control, *probe) != nullptr) check.outcome = CommitOutcome::pending;
  }
  closeStorageFile(control);
  return check;
}

}  // namespace

bool parseMarker(const std::uint8_t* data, std::size_t length, Marker& out) {
  if (length < 5) return false;
  out.transactionId = loadLe32(data);
  const auto* path = reinterpret_cast<const char*>(data + 4);
  const std::size_t room = length - 4;
  const std::size_t n = strnlen(path, room);
  if (n == room || n == 0) return false;  // the path ends with its zero byte
  out.controlFile.assign(path, n);
  return true;
}

bool readPendingLog(DiskFile& disk, FileHeader& header, LogState& log) {
  const std::uint32_t start = header.logStart();
  const std::uint32_t end = header.logEnd();
  if (end < start || end - start < kHeaderSize) return false;
  log.redirects.clear();
  std::array<std::uint8_t, kBlockSize> first{};
  std::uint32_t headerAt = 0;
  bool haveHeader = false;
  for (std::uint32_t pos = start; pos < end;) {
    readExact(disk, pos, kBlockSize, first.data());
    const std::uint32_t home = loadLe32(first.data() + page_format::kHomeAddressOffset);
    const std::uint32_t n = roundToBlock(loadLe16(first.data() + page_format::kStoredSizeOffset));
    // invariant: every entry is 1 to 59 blocks, lies inside the log, and
    // belongs at the header or at a page slot in front of the log
    if (n == 0 || n > kMaxEntrySize || n > end - pos) return false;
    if (home != 0 && (home < kHeaderSize || (home - kHeaderSize) % kBlockSize != 0 || n > start ||
                      home > start - n))
      return false;
    log.redirects.push_back(Redirect{home, pos});
    if (home == 0) {
      if (n != kHeaderSize) return false;
      headerAt = pos;
      haveHeader = true;
    }
    pos += n;
  }
  if (!haveHeader) return false;
  std::reverse(log.redirects.begin(), log.redirects.end());  // newest first
  FileHeader logged;
  readExact(disk, headerAt, kHeaderSize, logged.data());
  if (!headerIsSound(logged)) return false;
  header = logged;
  return true;
}

MarkerCheck markerPending(StorageFile& file) {
  const std::uint8_t markerKey[] = {kMarkerKey};
  RecordPtr probe(makeRecord(markerKey));
  const RecordNode* marker = findExact(file, *probe);
  if (marker == nullptr) return {};
  if (lookingUpControlFile) return MarkerCheck{CommitOutcome::unknown, kInvalidHeader};
  Marker parsed;
  if (!parseMarker(marker->data().data(), marker->dataLength(), parsed)) {
    // A marker that names no control file cannot be decided.
    return MarkerCheck{CommitOutcome::unknown, kInvalidHeader};
  }
  return lookUpTransaction(parsed.controlFile, parsed.transactionId);
}

bool rollBack(StorageFile& file, bool keepLog) {
  dropCache(file.cache, file.log);
  readExact(*file.disk, 0, kHeaderSize, file.header.data());
  // The old header was read past while a log was pending; check it now.
  if (!headerIsSound(file.header)) return false;
  if (keepLog) return true;
  if (!file.mode.readingOnly) dropLog(*file.disk);
  const std::uint32_t end = dataEnd(file.header);
  file.header.setLogStart(end);
  file.header.setLogEnd(end);
  return true;
}

void rollForward(StorageFile& file) {
  if (file.mode.readingOnly) return;
  dropCache(file.cache, file.log);
  if (file.mode.denyWrite && lockRegion(*file.disk, 0, true, false) != 0) {
    // Readers kept the file past the wait limit: go on seeing the new state
    // through the log, which a later opener completes.
    (void)readPendingLog(*file.disk, file.header, file.log);
    return;
  }
  // Recovery is a write phase of its own: an earlier failed write of this
  // process must not keep the log from being completed.
  file.disk->writeError = 0;
  applyLog(*file.disk, file.header);
  resetLog(*file.disk);
  if (file.mode.denyWrite) unlockRegion(*file.disk, 0, false);
  if (file.disk->writeError != 0) {
    // The log is still pending on disk; keep reading the new state from it.
    (void)readPendingLog(*file.disk, file.header, file.log);
    return;
  }
  const std::uint32_t end = dataEnd(file.header);
  file.header.setLogStart(end);
  file.header.setLogEnd(end);
}

}  // namespace quillet::storage
