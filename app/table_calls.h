// The application's calls into the table layer: a thin layer over the
// card-file handle (cards/card_file.h) that posts each outcome (code and
// text) where ReportFailure reads it.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::app {

// Runs operation `code` with the number argument `number` (access mode,
// record number, seconds ...) and returns the operation's value.
std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0);

// Same, with a text argument (the target name of a copy).
std::int32_t TableCall(tables::TableDeclaration& table, std::uint16_t code, const std::string& text);

// The card file's operations.
std::int32_t CardFileCall(std::uint16_t code, std::int32_t number = 0);

// Begins a transaction on the card file, waiting at most `seconds` for its
// lock; commits it. Both post their outcome.
void BeginCardFileTransaction(int seconds);
void CommitTransaction();

}  // namespace quillet::app
