/*
 * Creates, copies, compares and frees records, which live either in a heap block of their own or
 * inside an arena's block. A record's arenaOffset tells freeRecord which of the two it is and
 * leads back to the arena's header. That header counts the records in use plus the arena object
 * itself, and whichever gives up the last share frees the block, so records can outlive their
 * arena.
 */
#include "storage/page/record_node.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/internal_error.h"
#include "storage/page/page_format.h"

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
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!key.empty()) std::memcpy(record->bytes(), key.data(), key.size());
  if (!data.empty()) std::memcpy(record->bytes() + key.size(), data.data(), data.size());
  return record;
}

// Copies key and data only: the links, count and child page start afresh, and the copy has its own
// block even when the source is in an arena.
RecordNode* copyRecord(const RecordNode& record) {
  RecordNode* copy = newRecord(record.keyLength, record.dataLength());
  std::memcpy(copy->bytes(), record.bytes(), record.totalLength);
  return copy;
}

RecordNode* keyCopy(const RecordNode& record) { return makeRecord(record.key()); }

namespace {

constexpr int kErrArenaInUse = 820;  // an arena freed whole still has other records in use

// In front of an arena's records: how many records, plus the arena while
// it lives, still use the block.
struct alignas(alignof(RecordNode)) ArenaHeader {
  std::uint32_t users = 0;
};

void release(ArenaHeader* header) {
  if (--header->users != 0) return;
  header->~ArenaHeader();
  ::operator delete(header);
}

}  // namespace

void freeRecord(RecordNode* record) {
  if (record == nullptr) return;
  const std::uint32_t offset = record->arenaOffset;
  record->~RecordNode();
  if (offset == 0) {
    ::operator delete(record);
    return;
  }
  release(reinterpret_cast<ArenaHeader*>(reinterpret_cast<std::uint8_t*>(record) - offset));
}

void freeArenaRecords(RecordNode* record, std::size_t count) {
  auto* header = reinterpret_cast<ArenaHeader*>(reinterpret_cast<std::uint8_t*>(record) - record->arenaOffset);
  // The arena object must be gone already, as its share would make users one more than count. If
  // one of 40 records has moved to another page, the 39 left here do not match either.
  if (header->users != count) internalError(kErrArenaInUse);
  header->users = 1;
  release(header);
}

std::size_t recordBlockSize(std::size_t totalLength) {
  constexpr std::size_t align = alignof(RecordNode);
  // Rounds up so that the next record starts aligned: with a 40-byte node aligned to 8, 5 bytes of
  // content take 48.
  return (sizeof(RecordNode) + totalLength + align - 1) / align * align;
}

RecordArena::RecordArena(std::size_t bytes)
    : block_(static_cast<std::uint8_t*>(::operator new(sizeof(ArenaHeader) + bytes))),
      used_(sizeof(ArenaHeader)),
      size_(sizeof(ArenaHeader) + bytes) {
  // The first share is the arena's own, so freeing records while it is still being filled cannot
  // free the block.
  new (block_) ArenaHeader{1};
}

RecordArena::~RecordArena() { release(reinterpret_cast<ArenaHeader*>(block_)); }

RecordNode* RecordArena::newRecord(std::size_t keyLength, std::size_t dataLength) {
  const std::size_t total = keyLength + dataLength;
  if (keyLength >= page_format::kRecordLimit || total >= page_format::kRecordLimit ||
      size_ - used_ < recordBlockSize(total))
    internalError(kErrRecordTooLong);
  auto* record = new (block_ + used_) RecordNode;
  record->totalLength = static_cast<std::uint16_t>(total);
  record->keyLength = static_cast<std::uint16_t>(keyLength);
  // Never 0, since the header comes first, so it cannot be mistaken for a record allocated on its
  // own.
  record->arenaOffset = static_cast<std::uint32_t>(used_);
  used_ += recordBlockSize(total);
  ++reinterpret_cast<ArenaHeader*>(block_)->users;
  return record;
}

// Only the sign of the result has meaning. {1, 2} sorts before {1, 2, 0}: the two common bytes
// tie, so the shorter key comes first.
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
  // The links hold the node's own address, so a sentinel copied elsewhere would still point to the
  // first one.
  node = RecordNode{};
  node.left = &node;
  node.right = &node;
}

}  // namespace quillet::storage
