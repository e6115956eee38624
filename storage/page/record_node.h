// RecordNode: one record in memory, key bytes then data bytes, allocated as
// one block with its tree links in front. Records compare by key bytes only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillet::storage {

struct RecordNode {
  // In-page tree links; both point to the empty-tree sentinel when absent.
  RecordNode* left = nullptr;
  RecordNode* right = nullptr;
  // Index pages only: the page this separator leads to (an i32 page number;
  // temporary pages are negative).
  std::uint32_t childPage = 0;
  // Nodes in the subtree rooted here; 0 for the sentinel and for a record
  // that is in no tree.
  std::uint16_t count = 0;
  RecordNode* parent = nullptr;
  std::uint16_t totalLength = 0;
  std::uint16_t keyLength = 0;
  // Distance back to the block of the RecordArena that holds this record;
  // 0 for a record allocated on its own.
  std::uint32_t arenaOffset = 0;

  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
  std::uint16_t dataLength() const { return static_cast<std::uint16_t>(totalLength - keyLength); }
  std::span<const std::uint8_t> key() const { return {bytes(), keyLength}; }
  std::span<const std::uint8_t> data() const { return {bytes() + keyLength, dataLength()}; }
  std::span<const std::uint8_t> all() const { return {bytes(), totalLength}; }
  std::int32_t childPageNumber() const { return static_cast<std::int32_t>(childPage); }
  void setChildPageNumber(std::int32_t n) { childPage = static_cast<std::uint32_t>(n); }
};

// newRecord asked for a record that reaches the record limit.
inline constexpr int kErrRecordTooLong = 819;

// A record of key length + data length bytes, in no tree, bytes unset.
// The total must stay below the record limit (kErrRecordTooLong).
[[nodiscard]] RecordNode* newRecord(std::size_t keyLength, std::size_t dataLength);
// newRecord filled with the given key and data.
[[nodiscard]] RecordNode* makeRecord(std::span<const std::uint8_t> key,
                                     std::span<const std::uint8_t> data = {});
[[nodiscard]] RecordNode* copyRecord(const RecordNode& record);
// A record holding only the key of `record`.
[[nodiscard]] RecordNode* keyCopy(const RecordNode& record);
void freeRecord(RecordNode* record);

// The records of one decoded page in one block of memory, instead of one
// allocation each. Each record is freed with freeRecord as any other, and
// may move to another page; the block goes with the last of its records
// (and the arena itself).
class RecordArena {
 public:
  // Room for records whose recordBlockSize()s add up to `bytes`.
  explicit RecordArena(std::size_t bytes);
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  // As newRecord; the room must have been counted in.
  [[nodiscard]] RecordNode* newRecord(std::size_t keyLength, std::size_t dataLength);

 private:
  std::uint8_t* block_;
  std::size_t used_;
  std::size_t size_;
};
// Frees all `count` records of the arena that holds `record` at once,
// without visiting them: they must be every record of that arena still in
// use (as the tree of a page that is unchanged since it was decoded).
void freeArenaRecords(RecordNode* record, std::size_t count);
// Room one record of `totalLength` bytes takes in an arena.
[[nodiscard]] std::size_t recordBlockSize(std::size_t totalLength);

// Negative, zero or positive as a's key sorts before, with or after b's:
// unsigned bytes, a proper prefix sorts first. Data bytes take no part.
[[nodiscard]] int compareKeys(const RecordNode& a, const RecordNode& b);
[[nodiscard]] int compareKeys(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Turns `node` into an empty-tree sentinel: count 0, both links to itself.
void initSentinel(RecordNode& node);

struct RecordDeleter {
  void operator()(RecordNode* record) const { freeRecord(record); }
};
// Owns a record that is in no tree.
using RecordPtr = std::unique_ptr<RecordNode, RecordDeleter>;

}  // namespace quillet::storage
