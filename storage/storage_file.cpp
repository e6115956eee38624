#include "storage/storage_file.h"

#include "storage/cache/page_cache.h"
#include "storage/commit/sync_header.h"
#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/os/operation_locks.h"
#include "storage/tree/record_node.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

namespace {

RecordNode* makeSentinel() {
  RecordNode* node = newRecord(0, 0);
  initSentinel(*node);
  return node;
}

}  // namespace

StorageFile::StorageFile() = default;

StorageFile::~StorageFile() {
  forgetOperationLock(*this);
  dropCache(*this);
  if (disk && disk->handle != kNoHandle) (void)fileSystem().close(disk->handle);
  freeSentinel(*this);
}

void freeSentinel(StorageFile& file) {
  if (file.sentinel == nullptr) return;
  freeRecord(file.sentinel);
  file.sentinel = nullptr;
}

void initStorageFile(StorageFile& file) {
  if (file.sentinel == nullptr) file.sentinel = makeSentinel();
  file.disk = newDiskFile();
  file.name.clear();
  file.header.reset();
  file.mode = OpenMode{};
  file.cache = PageCache{};
  file.log = LogState{};
  file.link = TransactionLink{};
}

IdBytes nextId(StorageFile& file) {
  if (file.mode.readingOnly) internalError(kErrIdReadingOnly);
  requireHeader(file, kErrIdHeader);
  // A flush counts itself in the change counter, which tells that the tree
  // exists: a new file whose first change is an identifier gets its tree
  // now, or the flush would write a header that names no root page.
  if (file.header.changeCounter() == 0) (void)getRoot(file);
  file.log.modified = true;
  IdBytes id = file.header.idCounter();
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
    if (++*byte != 0) break;  // no carry beyond a byte that did not wrap
  file.header.setIdCounter(id);
  if (id[0] >= kIdCounterLimit) internalError(kErrIdCounterExhausted);
  return id;
}

void setIdCounter(StorageFile& file, const IdBytes& value) { file.header.setIdCounter(value); }

}  // namespace quillet::storage
