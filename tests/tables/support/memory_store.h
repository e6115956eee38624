// An in-memory RecordStore for tests: a sorted map of records, with a log of
// the inserts and deletes made and a scripted flush result.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tables/record_store.h"

namespace quillet::tables::testing {

class MemoryStore : public RecordStore, public StorageControl {
 public:
  std::optional<StoredRecord> findExact(const Bytes& key) override;
  std::optional<StoredRecord> findNext(const Bytes& key) override;
  std::optional<StoredRecord> findPrevious(const Bytes& key) override;
  void insert(const Bytes& key, const Bytes& data) override;
  bool erase(const Bytes& key) override;
  uint32_t nextId() override { return ++idCounter; }
  uint16_t flush() override;
  void enterSharedMode() override { shared = true; }
  void enterExclusiveMode() override { shared = false; }
  size_t modifiedPages() const override { return modified; }
  size_t modifiedMemory() const override { return 0; }

  std::map<Bytes, Bytes> records;
  std::vector<std::string> log;  // "insert <hex key> <data size>", "erase <hex key>"
  uint32_t idCounter = 0;
  size_t modified = 0;
  uint16_t flushResult = 0;
  int flushes = 0;
  bool shared = false;
};

std::string hex(const Bytes& bytes);
Bytes fromHex(std::string_view text);

}  // namespace quillet::tables::testing
