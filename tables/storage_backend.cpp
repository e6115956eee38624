// The page storage as the table layer's file backend: one StorageFile per
// physical file, the process's TransactionList (kept in the process state),
// and the DOS file layer for whole-file copies and renames.
#include "base/byte_order.h"
#include "storage/cache/clean_pages.h"
#include "storage/commit/flush.h"
#include "storage/commit/transaction.h"
#include "storage/file_damage.h"
#include "storage/os/disk_file.h"
#include "storage/os/disk_full.h"
#include "storage/os/dos_file.h"
#include "storage/os/lock_area.h"
#include "storage/os/replacement_file.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/storage_record_store.h"

namespace quillet::tables {

namespace {

// The one list of the process: files join it through StoragePhysicalFile::joinTransaction, and
// StorageBackend commits or ends it, so both classes must reach the same object.
storage::TransactionList& transactionList() { return processState().storageTransaction; }

class StoragePhysicalFile : public PhysicalFile {
 public:
  StoragePhysicalFile() { storage::initStorageFile(file_); }

  std::optional<StoredRecord> findExact(const Bytes& key) override { return records_.findExact(key); }
  std::optional<StoredRecord> findNext(const Bytes& key) override { return records_.findNext(key); }
  std::optional<StoredRecord> findPrevious(const Bytes& key) override {
    return records_.findPrevious(key);
  }
  void insert(const Bytes& key, const Bytes& data) override { records_.insert(key, data); }
  bool erase(const Bytes& key) override { return records_.erase(key); }
  void replace(const Bytes& key, const Bytes& data) override { records_.replace(key, data); }
  bool insertNew(const Bytes& key, const Bytes& data) override { return records_.insertNew(key, data); }
  bool change(const Bytes& key, const std::function<void(Bytes&)>& change) override {
    return records_.change(key, change);
  }
  uint32_t nextId() override { return records_.nextId(); }
  uint16_t flush() override { return static_cast<uint16_t>(storage::flush(file_)); }
  void enterSharedMode() override { storage::enterSharedMode(file_); }
  void enterExclusiveMode() override { storage::enterExclusiveMode(file_); }
  size_t modifiedPages() const override { return file_.cache.dirtyCount; }
  size_t modifiedMemory() const override { return storage::modifiedMemory(file_.cache); }

  uint16_t open(const std::string& name, const std::string& owner, uint16_t mode) override {
    writable_ = (mode & kModeAccessMask) != 0;
    return static_cast<uint16_t>(storage::openStorageFile(file_, name.c_str(), owner.c_str(), mode));
  }
  void close() override { storage::closeStorageFile(file_); }
  uint16_t remove() override { return static_cast<uint16_t>(storage::removeStorageFile(file_)); }
  void truncateToData() override {
    if (file_.mode.opened && writable_ && !damaged()) storage::truncateToData(file_);
  }
  void release() override { (void)storage::release(file_); }
  void setIdCounter(uint32_t value) override {
    storage::IdBytes id;
    base::storeBe32(id.data(), value);
    file_.header.setIdCounter(id);
  }
  void discardChanges() override { storage::discardChanges(file_); }
  bool lockRecord(uint32_t id) override { return storage::lockRecord(*file_.disk, id) == 0; }
  void unlockRecord(uint32_t id) override { storage::unlockRecord(*file_.disk, id); }
  void joinTransaction() override { storage::transactionJoin(transactionList(), file_); }
  bool stoppedAtFullDisk() const override { return storage::stoppedAtFullDisk(*file_.disk); }
  bool damaged() const override { return file_.disk && storage::damageOf(*file_.disk) != 0; }
  bool pagesSound() override { return storage::checkRecordTree(file_).empty(); }

 private:
  storage::StorageFile file_;
  // Refers to the file_ declared above it. A copied object would still point at the original's
  // file, so instances are handed out by unique_ptr and stay in place.
  StorageRecordStore records_{file_};
  bool writable_ = false;  // opened with write access
};

class StorageBackend : public FileBackend {
 public:
  std::unique_ptr<PhysicalFile> makeFile() override {
    return std::make_unique<StoragePhysicalFile>();
  }
  // The same class as makeFile gives, but seen only as a RecordStore: the caller has no open or
  // close, and the store works from the state set by the constructor.
  std::unique_ptr<RecordStore> makeTemporary() override {
    return std::make_unique<StoragePhysicalFile>();
  }
  uint16_t commitTransaction() override {
    return static_cast<uint16_t>(storage::transactionCommit(transactionList()));
  }
  void endTransaction() override { storage::transactionEnd(transactionList()); }
  void setTransactionFile(const std::string& path) override {
    storage::transactionSetControlFile(transactionList(), path);
  }
  uint16_t copyFile(const std::string& from, const std::string& to) override {
    return storage::copyFile(storage::fileSystem(), from, to);
  }
  uint16_t renameFile(const std::string& from, const std::string& to) override {
    return storage::fileSystem().rename(from, to);
  }
};

// Returns the pointer itself by reference so that setFileBackend can assign through it; null means
// that none is installed.
FileBackend*& installed() { return processState().installedBackend; }

}  // namespace

FileBackend& storageBackend() {
  // Built on first use and then shared by later callers, which works because the class has no
  // fields of its own.
  static StorageBackend backend;
  return backend;
}

// Asks the transaction list first and then the open files, skipping entries that have no physical
// file; one stopped file is enough for true.
bool writeStoppedAtFullDisk() {
  if (storage::stoppedAtFullDisk(transactionList())) return true;
  for (const OpenFile& open : processState().openFiles)
    if (open.file && open.file->stoppedAtFullDisk()) return true;
  return false;
}

FileBackend& fileBackend() { return installed() ? *installed() : storageBackend(); }

// Ownership does not move: the pointer is only stored, so the backend must outlive its
// installation. Passing the returned value back restores the previous one, and null goes back to
// storageBackend().
FileBackend* setFileBackend(FileBackend* backend) {
  FileBackend* old = installed();
  installed() = backend;
  return old;
}

}  // namespace quillet::tables
