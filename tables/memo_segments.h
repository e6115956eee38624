// Memo values stored as segments of at most 256 bytes, keyed by record,
// memo and segment number. A plain memo is stored without its trailing
// blanks (all blank: no segments); a blob's first segment begins with its
// length, u32 LE (length 0: no segments).
#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "tables/bytes.h"
#include "tables/record_keys.h"

namespace quillet::tables {

class RecordStore;
struct MemoInfo;

// The segments memo `memo` is cut into (data only, in segment order).
std::vector<Bytes> memoSegments(const MemoInfo& memo, bool oem);

// Stores the memos of record r. For a record that already exists, stored
// segments identical to the new ones are kept and the rest replaced.
[[nodiscard]] uint16_t writeMemos(RecordStore& store, const TableNumber& t, uint32_t r,
                                  const std::vector<MemoInfo>& memos, bool existing, bool oem);

// Loads the memos of record r into the memo buffers and blobs.
void readMemos(RecordStore& store, const TableNumber& t, uint32_t r, std::vector<MemoInfo>& memos,
               bool oem);

// Deletes every memo segment of record r.
void deleteMemos(RecordStore& store, const TableNumber& t, uint32_t r);

}  // namespace quillet::tables
