// Steps shared by the change export and import: one table operation with
// its failure reported, and the refusal of a change file that is the card
// file itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "cards/change_exchange.h"

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::cards::exchange {

struct Outcome {
  std::uint16_t code = 0;   // the posted error code
  std::int32_t value = 0;   // the operation's value (a count, a record position)
  bool ok() const { return code == 0; }
};

// Runs operation `code` on `table` with the number argument `number`; key
// operations use the one key, CREATEDKEY. A posted code other than 0 and
// `expected` goes to `report` with `message`.
Outcome Run(tables::TableDeclaration& table, std::uint16_t code, std::string_view message,
            const ExchangeReport& report, std::int32_t number = 0, std::uint16_t expected = 0);

// Runs an operation whose failure is not reported.
Outcome RunQuietly(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0);

// Reports that the change file is the card file itself, with `message`.
void RefuseSameFile(std::string_view message, std::string_view role, const ExchangeReport& report);

// Code of the end of a scan in record order.
inline constexpr std::uint16_t kEndOfScan = 33;  // "Record Not Available"

}  // namespace quillet::cards::exchange
