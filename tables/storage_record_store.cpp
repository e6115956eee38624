#include "tables/storage_record_store.h"

#include <cstring>

#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/cursor.h"
#include "storage/tree/record_tree.h"

namespace quillet::tables {

namespace {

// A node with a key and no data, used as a search argument. The temporary lives until the end of
// the calling expression, so it covers the whole engine call.
storage::RecordPtr probe(const Bytes& key) {
  return storage::RecordPtr(storage::makeRecord(std::span<const uint8_t>(key.data(), key.size())));
}

// Copied with the bulk copy of raw pointers, not element by element.
Bytes bytesOf(std::span<const uint8_t> s) { return Bytes(s.data(), s.data() + s.size()); }

std::optional<StoredRecord> copied(const storage::RecordNode* node) {
  if (node == nullptr) return std::nullopt;
  return StoredRecord{bytesOf(node->key()), bytesOf(node->data())};
}

}  // namespace

StorageRecordStore::StorageRecordStore(storage::StorageFile& file) : file_(file) {
  storage::cursorInit(walk_, file_);
}

StorageRecordStore::~StorageRecordStore() { storage::cursorReset(walk_); }

std::optional<StoredRecord> StorageRecordStore::findExact(const Bytes& key) {
  return copied(storage::lookupRecord(file_, *probe(key)));
}

std::optional<StoredRecord> StorageRecordStore::findNext(const Bytes& key) {
  return copied(storage::cursorNext(walk_, *probe(key)));
}

std::optional<StoredRecord> StorageRecordStore::findPrevious(const Bytes& key) {
  // No key sorts before the empty one, so the answer is known without asking the engine.
  if (key.empty()) return std::nullopt;
  return copied(storage::findPrevious(file_, *probe(key)));
}

void StorageRecordStore::insert(const Bytes& key, const Bytes& data) {
  storage::insertRecord(file_, storage::makeRecord(std::span<const uint8_t>(key.data(), key.size()),
                                                   std::span<const uint8_t>(data.data(), data.size())));
}

bool StorageRecordStore::erase(const Bytes& key) {
  // Uses the engine's own node rather than a copy, because deleteRecord takes the node to remove.
  storage::RecordNode* node = storage::findExact(file_, *probe(key));
  if (node == nullptr) return false;
  storage::deleteRecord(file_, node);
  return true;
}

// Overrides the erase and insert of the base class with a single engine call.
void StorageRecordStore::replace(const Bytes& key, const Bytes& data) {
  storage::replaceData(file_, *probe(key), std::span<const uint8_t>(data.data(), data.size()));
}

bool StorageRecordStore::insertNew(const Bytes& key, const Bytes& data) {
  storage::RecordPtr record(storage::makeRecord(std::span<const uint8_t>(key.data(), key.size()),
                                                std::span<const uint8_t>(data.data(), data.size())));
  if (!storage::insertNewRecord(file_, record.get())) return false;
  (void)record.release();  // the engine's now
  return true;
}

bool StorageRecordStore::change(const Bytes& key, const std::function<void(Bytes&)>& change) {
  storage::RecordPtr k = probe(key);
  storage::RecordNode* node = storage::findForChange(file_, *k);
  if (node == nullptr) return false;
  Bytes data = bytesOf(node->data());
  change(data);
  if (data.size() == node->dataLength()) {
    if (!data.empty()) std::memcpy(node->bytes() + node->keyLength, data.data(), data.size());
  } else {
    storage::replaceData(file_, *k, std::span<const uint8_t>(data.data(), data.size()));
  }
  return true;
}

uint32_t StorageRecordStore::nextId() {
  storage::IdBytes id = storage::nextId(file_);
  return base::loadBe32(id.data());
}

}  // namespace quillet::tables
