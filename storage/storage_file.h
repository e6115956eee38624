// StorageFile: one open keyed page file (or an in-memory store that was
// never opened), composed of parts that each state their own invariants:
// the disk file (disk_file.h), the header copy (file_header.h), how it was
// opened (open_mode.h), the page cache (page_cache_state.h), where its view
// stands against the disk (log_state.h) and its place in a multi-file
// transaction (transaction_link.h).  It also owns the empty-tree sentinel
// its cache holds.
//
// Invariants of the whole while the object lives:
//  - disk is set from initStorageFile on; name is the name it was opened by
//    (empty for a store in memory);
//  - every cached PageBuffer's cache is this object's;
//  - cache.sentinel is null only before initStorageFile or after
//    freeSentinel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/cache/page_cache_state.h"
#include "storage/commit/log_state.h"
#include "storage/commit/transaction_link.h"
#include "storage/os/open_mode.h"
#include "storage/page/file_header.h"

namespace quillet::storage {

struct DiskFile;

struct StorageFile {
  StorageFile();
  StorageFile(const StorageFile&) = delete;
  StorageFile& operator=(const StorageFile&) = delete;
  // Frees what close would free when the caller did not close; writes nothing.
  ~StorageFile();

  std::unique_ptr<DiskFile> disk;
  std::string name;
  FileHeader header;
  OpenMode mode;
  PageCache cache;
  LogState log;
  TransactionLink link;
};

// Internal-error codes of the file's own steps.
inline constexpr int kErrCloseFailed = 2451;         // a checked close of the handle failed
inline constexpr int kErrTruncateHeader = 1152;      // truncateToData could not read the header
inline constexpr int kErrIdReadingOnly = 1173;       // nextId on a file opened for reading
inline constexpr int kErrIdHeader = 1174;            // nextId could not read the header
inline constexpr int kErrIdCounterExhausted = 1183;  // the id counter reached kIdCounterLimit

// Lifecycle.  initStorageFile puts the object in its initial state (no
// handle, fresh disk file and sentinel); it may be called on a fresh object
// only.  A file that is initialised but never opened is a store in memory.
void initStorageFile(StorageFile& file);
[[nodiscard]] int openStorageFile(StorageFile& file, const char* name, const char* password,
                                  std::uint16_t mode);
void closeStorageFile(StorageFile& file);
[[nodiscard]] int removeStorageFile(StorageFile& file);
void truncateToData(StorageFile& file);

// Frees the empty-tree sentinel once no page tree uses it.
void freeSentinel(StorageFile& file);

// Identifiers from the header's id counter, most significant byte first
// (the header sets it: FileHeader::setIdCounter).
IdBytes nextId(StorageFile& file);

}  // namespace quillet::storage
