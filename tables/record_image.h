// Record images between the application's record buffer and the stored
// data record: byte for byte, with the text fields in the OEM set for a
// table with the OEM attribute (held in the record buffer in the ANSI set).
#pragma once

#include <cstdint>
#include <span>

#include "base/byte_order.h"
#include "tables/bytes.h"

namespace quillet::tables {

struct TableDescription;
struct TableState;

// Translates the text fields of `image` in place. Overlaying fields are
// skipped (their bytes belong to an earlier field), and so is the length
// byte of a text with a leading length.
void recordToOem(const TableDescription& d, std::span<uint8_t> image);
void recordFromOem(const TableDescription& d, std::span<uint8_t> image);

// The stored data of the record in `buffer`.
Bytes storedImage(const TableState& state, std::span<const uint8_t> buffer);
// The ANSI image of stored data, cut or zero-padded to the record length.
Bytes loadedImage(const TableState& state, const Bytes& data);

// The application's record buffer as bytes (the record length of them).
std::span<uint8_t> recordBuffer(TableState& state);

}  // namespace quillet::tables
