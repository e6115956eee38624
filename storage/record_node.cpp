/*
 * Builds, copies, compares and frees records, each a single block with room for the key and data
 * bytes beyond the node. newRecord sets only the lengths; makeRecord and copyRecord fill in the
 * bytes. Whoever receives a record releases it through freeRecord, which matches the raw
 * allocation.
 */
#include "storage/record_node.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/internal_error.h"
#include "storage/page_format.h"

namespace quillet::storage {

RecordNode* newRecord(std::size_t keyLength, std::size_t dataLength) {
  if (keyLength >= page_format::kRecordLimit ||
      keyLength + dataLength >= page_format::kRecordLimit)
    internalError(kErrRecordTooLong);
  void* block = ::operator new(sizeof(RecordNode) + keyLength + dataLength);
  auto* record = new (block) RecordNode;
  record->totalLength = static_cast<std::uint16_t>(keyLength + dataLength);
  record->keyLength = static_cast<std::uint16_t>(keyLength);
  return record;
}

RecordNode* makeRecord(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  RecordNode* record = newRecord(key.size(), data.size());
  if (!key.empty()) std::memcpy(record->bytes(), key.data(), key.size());
  if (!data.empty()) std::memcpy(record->bytes() + key.size(), data.data(), data.size());
  return record;
}

RecordNode* copyRecord(const RecordNode& record) {
  RecordNode* copy = newRecord(record.keyLength, record.dataLength());
  std::memcpy(copy->bytes(), record.bytes(), record.totalLength);
  return copy;
}

RecordNode* keyCopy(const RecordNode& record) { return makeRecord(record.key()); }

void freeRecord(RecordNode* record) {
  if (record == nullptr) return;
  record->~RecordNode();
  ::operator delete(record);
}

// Orders keys by unsigned bytes, and a key that is a prefix of another comes first: {1, 2} sorts
// below {1, 2, 0}, but {2} above {1, 255}. An empty key sorts below every other.
int compareKeys(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common != 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compareKeys(const RecordNode& a, const RecordNode& b) { return compareKeys(a.key(), b.key()); }

void initSentinel(RecordNode& node) {
  node = RecordNode{};
  // The links are set after the reset, which would wipe them. Pointing at itself, the sentinel
  // never yields null to a walk going left or right.
  node.left = &node;
  node.right = &node;
}

}  // namespace quillet::storage
