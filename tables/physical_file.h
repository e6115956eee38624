// A physical file as the table layer uses it: its records (RecordStore),
// the end-of-operation control (StorageControl) and the file-level services of the page storage — open and close, the id
// counter, record locks, discarding and joining a transaction. The backend
// makes them and runs the process's transaction and the whole-file copy and
// rename. The page storage is the backend of the program; tests may install
// one of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/format.h"
#include "tables/record_store.h"

namespace quillet::tables {

// Open modes: the page storage's mode word (storage/format.h), the DOS open
// mode in the low byte plus the create bit.
inline constexpr uint16_t kModeAccessMask = storage::open_mode::kAccessMask;
inline constexpr uint16_t kModeReadWrite = storage::open_mode::kReadWrite;
inline constexpr uint16_t kModeSharingMask = storage::open_mode::kSharingMask;
inline constexpr uint16_t kModeCreate = storage::kModeCreate;
inline constexpr uint16_t kModeOpenDenyNone = kModeReadWrite | storage::open_mode::kDenyNone;
inline constexpr uint16_t kModeCreateDenyNone = kModeCreate | kModeOpenDenyNone;
inline constexpr uint16_t kModeOpenDenyWrite = kModeReadWrite | storage::open_mode::kDenyWrite;
inline constexpr uint16_t kModeReadDenyNone =
    storage::open_mode::kReadOnly | storage::open_mode::kDenyNone;
inline constexpr uint16_t kModeReadDenyWrite =
    storage::open_mode::kReadOnly | storage::open_mode::kDenyWrite;

class PhysicalFile : public RecordStore, public StorageControl {
 public:
  // Opens (with kModeCreate: creates when missing) the file. 0 or its error.
  [[nodiscard]] virtual uint16_t open(const std::string& name, const std::string& owner,
                                      uint16_t mode) = 0;
  virtual void close() = 0;
  // Closes and deletes the file; 0 or the error of the delete.
  [[nodiscard]] virtual uint16_t remove() = 0;
  virtual void truncateToData() = 0;
  // Lets other programs in after the last use of one table (the file stays open).
  virtual void release() = 0;
  virtual void setIdCounter(uint32_t value) = 0;
  // Drops the changes not yet flushed.
  virtual void discardChanges() = 0;
  // One-byte lock of `id` in the lock area; false when another program has it.
  [[nodiscard]] virtual bool lockRecord(uint32_t id) = 0;
  virtual void unlockRecord(uint32_t id) = 0;
  // Adds the file to the process's transaction.
  virtual void joinTransaction() = 0;
  // The last failed write of the file stopped at a full disk.
  [[nodiscard]] virtual bool stoppedAtFullDisk() const { return false; }
  // Damage was found in the file since it was opened: it takes no write.
  [[nodiscard]] virtual bool damaged() const { return false; }
  // Every page of the file reads and decodes, and the tree they make holds
  // (the pages are read for the check alone); false when damage was found.
  [[nodiscard]] virtual bool pagesSound() { return true; }
};

class FileBackend {
 public:
  virtual ~FileBackend() = default;
  // A file object, not yet open.
  virtual std::unique_ptr<PhysicalFile> makeFile() = 0;
  // A store that lives in memory only (dynamic indexes, rebuild batches).
  virtual std::unique_ptr<RecordStore> makeTemporary() = 0;
  // Commits every joined file together and empties the transaction.
  [[nodiscard]] virtual uint16_t commitTransaction() = 0;
  // Drops the unflushed changes of every joined file and empties the transaction.
  virtual void endTransaction() = 0;
  virtual void setTransactionFile(const std::string& path) = 0;
  // Whole-file services on closed files; 0 or a DOS error.
  [[nodiscard]] virtual uint16_t copyFile(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual uint16_t renameFile(const std::string& from, const std::string& to) = 0;
};

// The backend in use: the page storage unless another was installed.
FileBackend& fileBackend();
// Installs `backend` (not owned; nullptr restores the page storage) and
// returns the previous one.
FileBackend* setFileBackend(FileBackend* backend);

// The page storage's backend.
FileBackend& storageBackend();

// A write of an open file, or of the control file in the last commit,
// stopped at a full disk: the failure reported as 5 was a full disk.
[[nodiscard]] bool writeStoppedAtFullDisk();

}  // namespace quillet::tables
