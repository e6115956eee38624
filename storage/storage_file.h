// StorageFile: one open keyed page file (or an in-memory store that was
// never opened).  It owns the disk file, the header copy, the empty-tree
// sentinel and the page cache with its two rings.
//
// Invariants while the object lives:
//  - every cached PageBuffer is in exactly one hash bucket and in exactly
//    one ring: a clean ring (index pages or leaves) when not modified, the
//    dirty ring otherwise;
//  - cleanCount is the length of both clean rings together, dirtyCount the
//    dirty ring's; cleanBytes sums the clean pages' charged memory;
//  - tempPageCounter is the most recently issued temporary page number
//    (0 before the first), so every temporary number in use is >= it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/cache/page_hash.h"
#include "storage/page/file_header.h"
#include "storage/tree/record_node.h"

namespace quillet::storage {

struct DiskFile;
struct PageBuffer;
struct RecordNode;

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

  PageHash pageHash;
  std::vector<Redirect> redirects;  // newest first
  std::uint32_t useClock = 0;
  // Clean rings, head least recently used: decoded leaves, leaves held as
  // their stored image, index pages; with the memory each holds.
  PageBuffer* cleanLeaves = nullptr;
  PageBuffer* cleanImages = nullptr;
  PageBuffer* cleanIndex = nullptr;
  std::size_t cleanLeafBytes = 0;
  std::size_t cleanImageBytes = 0;
  std::size_t cleanIndexBytes = 0;
  std::uint32_t cleanCount = 0;
  std::size_t cleanBytes = 0;
  // Scratch of lookups in stored images, and the record found last.
  std::vector<std::uint8_t> lookupScratch;
  RecordPtr lookupResult;
  PageBuffer* dirtyRing = nullptr;  // head: first page to become modified
  // Modified leaves held decoded, oldest first (clean_pages.h), and how
  // many.
  PageBuffer* decodedLeaves = nullptr;
  std::uint32_t decodedDirty = 0;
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
