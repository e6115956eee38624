// Keeping the index records of a table in step with a change of one record:
// the old image's entries go, the new image's come, and the counts follow.
// Deferred keys (and every key while appending) only have their validity
// mark lowered; a later rebuild brings them up to date.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "tables/counters.h"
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

}  // namespace quillet::tables
