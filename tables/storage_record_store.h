// The records of a StorageFile as a RecordStore: each call is one engine
// call, and the records it returns are copied out of the page cache at once.
// findNext keeps a cursor on the leaf of the record it found, so a walk in
// key order steps within the leaf instead of searching from the root.
#pragma once

#include "storage/cache/record_cursor.h"
#include "tables/record_store.h"

namespace quillet::storage {
struct StorageFile;
}

namespace quillet::tables {

class StorageRecordStore : public RecordStore {
 public:
  explicit StorageRecordStore(storage::StorageFile& file);
  ~StorageRecordStore() override;
  StorageRecordStore(const StorageRecordStore&) = delete;
  StorageRecordStore& operator=(const StorageRecordStore&) = delete;

  std::optional<StoredRecord> findExact(const Bytes& key) override;
  std::optional<StoredRecord> findNext(const Bytes& key) override;
  std::optional<StoredRecord> findPrevious(const Bytes& key) override;
  void insert(const Bytes& key, const Bytes& data) override;
  bool erase(const Bytes& key) override;
  void replace(const Bytes& key, const Bytes& data) override;
  bool insertNew(const Bytes& key, const Bytes& data) override;
  bool change(const Bytes& key, const std::function<void(Bytes&)>& change) override;
  uint32_t nextId() override;

  storage::StorageFile& file() { return file_; }

 private:
  storage::StorageFile& file_;
  storage::RecordCursor walk_;  // the record findNext found last
};

}  // namespace quillet::tables
