// Keeping the index records of a table in step with a change of one record:
// the old image's entries go, the new image's come, and the counts follow.
// Deferred keys (and every key while appending) only have their validity
// mark lowered; a later rebuild brings them up to date.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tables/record_keys.h"

namespace quillet::tables {

struct KeyInfo;
class RecordStore;
struct TableState;

using Image = std::optional<std::span<const uint8_t>>;

// Updates every key for record r changing from `oldImage` to `newImage`
// (either may be absent). A key without duplicates that already holds the
// new value for another record fails with 40 after the keys already changed
// are restored.
[[nodiscard]] uint16_t maintainKeys(TableState& state, Image newImage, Image oldImage, uint32_t r,
                                    bool append);

// The counter record of `owner` (kKindDataRecord or a key number): none
// when it is missing, a zero counter when its data is damaged.
std::optional<Counter> findCounter(RecordStore& store, const TableNumber& t, uint8_t owner);
// The same, a zero counter when missing.
Counter readCounter(RecordStore& store, const TableNumber& t, uint8_t owner);
void writeCounter(RecordStore& store, const TableNumber& t, uint8_t owner, const Counter& c);

}  // namespace quillet::tables
