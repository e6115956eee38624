// StorageFile: one open keyed page file (or an in-memory store that was
// never opened).  It owns the disk file, the header copy, the empty-tree
// sentinel and the page cache with its two rings.
//
// Invariants while the object lives:
//  - every cached PageBuffer is in exactly one hash bucket and in exactly
//    one ring: the clean ring when not modified, the dirty ring otherwise;
//  - cleanCount and dirtyCount are the lengths of those rings;
//  - tempPageCounter is the most recently issued temporary page number
//    (0 before the first), so every temporary number in use is >= it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_header.h"

namespace quillet::storage {

struct DiskFile;
struct PageBuffer;
struct RecordNode;

// Buckets of the page hash, by the low 16 bits of the page number. A bulk
// insert keeps thousands of modified pages cached until its flush, so the
// table is sized for that rather than for the clean pages alone.
inline constexpr int kPageHashBuckets = 4096;

// One entry of the redirect list: a logged copy of the image whose home
// is `homeAddress` lies at `logPosition`.
struct Redirect {
  std::uint32_t homeAddress = 0;
  std::uint32_t logPosition = 0;
};

struct StorageFile {
  StorageFile();
  StorageFile(const StorageFile&) = delete;
  StorageFile& operator=(const StorageFile&) = delete;
  // Frees what close would free when the caller did not close; writes nothing.
  ~StorageFile();

  std::uint32_t dirtyCount = 0;
  StorageFile* nextInTransaction = nullptr;
  bool inTransaction = false;

  RecordNode* sentinel = nullptr;  // owned; subtree count 0, links to itself

  std::unique_ptr<DiskFile> disk;
  std::string name;

  bool compatibilitySharing = false;
  bool denyWrite = false;
  bool readingOnly = false;
  bool opened = false;
  bool modified = false;
  bool headerCurrent = false;

  std::uint32_t oldDataEnd = 0;
  std::int32_t tempPageCounter = 0;

  FileHeader header;

  std::array<PageBuffer*, kPageHashBuckets> pageHash{};
  std::vector<Redirect> redirects;  // newest first
  std::uint32_t useClock = 0;
  PageBuffer* cleanRing = nullptr;  // head: least recently used
  std::uint16_t cleanCount = 0;
  PageBuffer* dirtyRing = nullptr;  // head: first page to become modified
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

// Identifiers from the header's id counter, most significant byte first.
IdBytes nextId(StorageFile& file);
void setIdCounter(StorageFile& file, const IdBytes& value);

}  // namespace quillet::storage
