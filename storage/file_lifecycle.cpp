// The life of a StorageFile: its initial state, and opening, closing and
// removing its physical file.
#include "storage/cache/page_cache.h"
#include "storage/commit/flush.h"
#include "storage/commit/operation_locks.h"
#include "storage/commit/recovery.h"
#include "storage/commit/sync_header.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/header_sync.h"

namespace quillet::storage {

namespace {

void deriveFlags(OpenMode& flags, std::uint16_t mode) {
  const std::uint8_t sharing = mode & kShareEngineMask;
  flags.readingOnly = (mode & open_mode::kAccessMask) == open_mode::kReadOnly;
  flags.compatibilitySharing = sharing == 0;
  flags.denyWrite = sharing == open_mode::kDenyWrite;
}

// Without byte-range locks the engine cannot share a file, so a mode that
// would need its locks becomes one that keeps every other open out.
std::uint16_t modeWithoutLocks(std::uint16_t mode) {
  const bool reading = (mode & open_mode::kAccessMask) == open_mode::kReadOnly;
  const std::uint8_t low = reading ? kFallbackReadMode : kFallbackWriteMode;
  return static_cast<std::uint16_t>((mode & ~kModeLowByte) | low);
}

// The engine reads its own pages and header, so a write-only request opens
// the file for reading too (a write-only handle could not even be synced).
std::uint8_t dosOpenMode(std::uint16_t mode) {
  auto low = static_cast<std::uint8_t>(mode & kModeLowByte);
  if ((low & open_mode::kAccessMask) == open_mode::kWriteOnly)
    low = static_cast<std::uint8_t>((low & ~open_mode::kAccessMask) | open_mode::kReadWrite);
  return low;
}

void closeHandle(DiskFile& disk, bool checked) {
  if (disk.handle == kNoHandle) return;
  const std::uint16_t code = fileSystem().close(disk.handle);
  disk.handle = kNoHandle;
  if (checked && code != 0) internalError(kErrCloseFailed);
}

RecordNode* makeSentinel() {
  RecordNode* node = newRecord(0, 0);
  initSentinel(*node);
  return node;
}

}  // namespace

int openStorageFile(StorageFile& file, const char* name, const char* password, std::uint16_t mode) {
  if (!file.disk) initStorageFile(file);  // closed before: start afresh
  if (file.disk->handle != kNoHandle) {   // still open: forget that file
    forgetOperationLock(*file.disk);
    closeHandle(*file.disk, false);
    dropCache(file.cache, file.log);
    file.header.reset();
  }
  file.name = name != nullptr ? name : "";
  file.mode.opened = false;
  file.disk->keyBlock.reset();

  deriveFlags(file.mode, mode);
  if ((file.mode.compatibilitySharing || file.mode.denyWrite) && fileSystem().lockingUnavailable()) {
    mode = modeWithoutLocks(mode);
    deriveFlags(file.mode, mode);
  }

  const std::uint8_t low = dosOpenMode(mode);
  DosHandle handle = kNoHandle;
  int result = fileSystem().open(file.name, low, handle);
  if (result == dos::kFileNotFound && (mode & kModeCreate) != 0) {
    result = fileSystem().create(file.name, low, handle);
  }
  if (result == 0) {
    file.disk->handle = handle;
    if (FileIdentity id; fileSystem().identify(handle, id) == dos::kOk) file.disk->identity = id;
    if ((mode & kModeTruncate) != 0) setFileSize(*file.disk, 0);
  }

  if (password != nullptr && password[0] != '\0') {
    file.disk->keyBlock = std::make_unique<KeyBlock>(deriveKeyBlock(password));
  }

  if (const int sync = result == 0 ? syncHeader(file) : 0; sync != 0) {
    forgetOperationLock(*file.disk);
    closeHandle(*file.disk, false);
    file.disk = newDiskFile();
    file.log.headerCurrent = false;
    return sync;
  }
  file.mode.opened = result == 0;
  return result;
}

void closeStorageFile(StorageFile& file) {
  if (file.disk) {
    (void)release(file);
    (void)flush(file);
    retireDeferredLog(file);
  }
  dropCache(file.cache, file.log);
  file.name.clear();
  freeSentinel(file);
  if (file.disk) {
    forgetOperationLock(*file.disk);
    closeHandle(*file.disk, true);
  }
  file.disk.reset();
  file.mode.opened = false;
}

int removeStorageFile(StorageFile& file) {
  file.log.modified = false;  // pending changes are abandoned
  if (file.disk) {
    forgetOperationLock(*file.disk);
    closeHandle(*file.disk, false);
  }
  return fileSystem().remove(file.name);
}

void truncateToData(StorageFile& file) {
  requireHeader(file, kErrTruncateHeader);
  retireDeferredLog(file);
  // A log still pending behind the data is kept.
  if (logPending(file.header)) return;
  // Cuts away what lies behind the data (an old log) and never grows the
  // file: one whose first flush is still to come has no header on disk,
  // and zeros in its place would no longer open.
  const std::uint32_t end = dataEnd(file.header);
  std::uint64_t length = 0;
  if (file.disk->handle != kNoHandle &&
      fileSystem().fileLength(file.disk->handle, length) == dos::kOk && length > end)
    setFileSize(*file.disk, end);
}

StorageFile::StorageFile() = default;

StorageFile::~StorageFile() {
  if (disk) forgetOperationLock(*disk);
  dropCache(cache, log);
  if (disk && disk->handle != kNoHandle) (void)fileSystem().close(disk->handle);
  freeSentinel(*this);
}

void freeSentinel(StorageFile& file) {
  if (file.cache.sentinel == nullptr) return;
  freeRecord(file.cache.sentinel);
  file.cache.sentinel = nullptr;
}

void initStorageFile(StorageFile& file) {
  // The tree reads under the header syncHeader keeps current; installed
  // once, before the first file is used.
  static const bool syncInstalled = (installHeaderSync(&syncHeader), true);
  (void)syncInstalled;
  RecordNode* sentinel = file.cache.sentinel != nullptr ? file.cache.sentinel : makeSentinel();
  file.disk = newDiskFile();
  file.name.clear();
  file.header.reset();
  file.mode = OpenMode{};
  file.cache = PageCache{};
  file.cache.sentinel = sentinel;
  file.log = LogState{};
  file.link = TransactionLink{};
}

}  // namespace quillet::storage
