// The bytes of a stored key or record as the table layer builds them (byte
// order: base/byte_order.h).
#pragma once

#include <cstdint>
#include <string>

namespace quillet::tables {

using Bytes = std::basic_string<uint8_t>;

}  // namespace quillet::tables
