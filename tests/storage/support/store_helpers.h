// Helpers for tests that keep records in real files through the engine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "storage/cache/clean_pages.h"
#include "storage/os/disk_file.h"
#include "storage/storage_file.h"

namespace quillet::storage::testing {

// A page cache budget for the life of the object (1 byte: only the pages
// of the latest touches stay), then the default again.
struct ScopedCacheBudget {
  explicit ScopedCacheBudget(std::size_t bytes) { setPageCacheBudget(bytes); }
  ~ScopedCacheBudget() { setPageCacheBudget(0); }
  ScopedCacheBudget(const ScopedCacheBudget&) = delete;
  ScopedCacheBudget& operator=(const ScopedCacheBudget&) = delete;
};

// A StorageFile that is initialised on construction and closed when it goes
// away (unless abandon() was called, which drops it as a crash would:
// nothing is flushed, the handle is closed).
class OpenFile {
 public:
  OpenFile() { initStorageFile(file_); }
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  [[nodiscard]] int open(const std::string& path, std::uint16_t mode, const char* password = nullptr);
  void close();
  void abandon();
  StorageFile& operator*() { return file_; }
  StorageFile* operator->() { return &file_; }

 private:
  StorageFile file_;
  bool closed_ = false;
};

// Inserts or replaces the record with this key.
void put(StorageFile& file, const std::string& key, const std::string& data);
void erase(StorageFile& file, const std::string& key);
std::optional<std::string> get(StorageFile& file, const std::string& key);
// Every record but the empty-key record, by key.
std::map<std::string, std::string> records(StorageFile& file);
// The records of the file at `path` as a fresh reader (read-only, deny none)
// sees them.
std::map<std::string, std::string> recordsOf(const std::string& path);

inline constexpr std::uint16_t kCreateDenyWrite = 0x122;
inline constexpr std::uint16_t kCreateShared = 0x142;  // deny none
inline constexpr std::uint16_t kReader = 0x40;

}  // namespace quillet::storage::testing
