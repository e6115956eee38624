// A file backend for tests that passes everything to the page storage; a
// test overrides the services it wants to change.
#pragma once

#include <memory>
#include <string>

#include "tables/physical_file.h"

namespace quillet::tables::testing {

class StorageBackendWrapper : public FileBackend {
 public:
  std::unique_ptr<PhysicalFile> makeFile() override { return real().makeFile(); }
  std::unique_ptr<RecordStore> makeTemporary() override { return real().makeTemporary(); }
  uint16_t commitTransaction() override { return real().commitTransaction(); }
  void endTransaction() override { real().endTransaction(); }
  void setTransactionFile(const std::string& path) override { real().setTransactionFile(path); }
  uint16_t copyFile(const std::string& from, const std::string& to) override {
    return real().copyFile(from, to);
  }
  uint16_t renameFile(const std::string& from, const std::string& to) override {
    return real().renameFile(from, to);
  }

 protected:
  static FileBackend& real() { return storageBackend(); }
};

}  // namespace quillet::tables::testing
