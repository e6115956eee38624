// The record image of a table with the OEM attribute: its text fields are
// stored in the OEM set and held in the record buffer in the ANSI set.
#pragma once

#include <cstdint>
#include <span>

namespace quillet::tables {

struct TableDescription;

// Translates the text fields of `image` in place. Overlaying fields are
// skipped (their bytes belong to an earlier field), and so is the length
// byte of a text with a leading length.
void recordToOem(const TableDescription& d, std::span<uint8_t> image);
void recordFromOem(const TableDescription& d, std::span<uint8_t> image);

}  // namespace quillet::tables
