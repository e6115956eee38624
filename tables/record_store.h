// The records of one physical file as the table layer uses them: a sorted
// set of (key, data) pairs with the page storage's finds, inserts and
// deletes and its id counter; and, apart, the end-of-operation flush. The
// records side sits on a StorageFile (storage_record_store.h); tests may use
// an in-memory store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/byte_order.h"
#include "tables/bytes.h"

namespace quillet::tables {

struct StoredRecord {
  Bytes key;
  Bytes data;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  virtual std::optional<StoredRecord> findExact(const Bytes& key) = 0;
  // The record with the smallest key greater than `key`.
  virtual std::optional<StoredRecord> findNext(const Bytes& key) = 0;
  // The record with the greatest key smaller than `key` (not empty).
  virtual std::optional<StoredRecord> findPrevious(const Bytes& key) = 0;
  // Inserts a record whose key is not stored yet.
  virtual void insert(const Bytes& key, const Bytes& data) = 0;
  // Deletes the record with this key; false when there is none.
  virtual bool erase(const Bytes& key) = 0;
  // Gives the record with this key new data, storing it when there is none.
  virtual void replace(const Bytes& key, const Bytes& data) {
    erase(key);
    insert(key, data);
  }
  // Inserts the record unless one with this key is stored; false then, and
  // nothing changed.
  virtual bool insertNew(const Bytes& key, const Bytes& data) {
    if (findExact(key)) return false;
    insert(key, data);
    return true;
  }
  // Gives the record with this key the data `change` makes of its data;
  // false, and nothing changed, when there is none.
  virtual bool change(const Bytes& key, const std::function<void(Bytes&)>& change) {
    std::optional<StoredRecord> found = findExact(key);
    if (!found) return false;
    change(found->data);
    replace(key, found->data);
    return true;
  }
  // The next value of the file's id counter.
  virtual uint32_t nextId() = 0;
};

// What the end of an operation does with a physical file: write its changes
// and let other programs in (shared mode), or take it for writing.
class StorageControl {
 public:
  virtual ~StorageControl() = default;
  [[nodiscard]] virtual uint16_t flush() = 0;
  virtual void enterSharedMode() = 0;
  virtual void enterExclusiveMode() = 0;
  virtual size_t modifiedPages() const = 0;
  // Memory the changes not yet written hold (a transaction's, until commit).
  virtual size_t modifiedMemory() const = 0;
};

// The first record whose key begins with `prefix`, after `key` (or from the
// start of the prefix when `key` is the prefix itself).
std::optional<StoredRecord> nextWithPrefix(RecordStore& store, const Bytes& key, const Bytes& prefix);

}  // namespace quillet::tables
