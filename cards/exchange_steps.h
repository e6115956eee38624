// Steps shared by the change export and import: one table operation with
// its failure reported, and the refusal of a change file that is the card
// file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "cards/change_exchange.h"

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::cards::exchange {

using Outcome = cards::Outcome;

// Runs operation `code` on `table` with the number argument `number`; key
// operations use the one key, CREATEDKEY. A posted code other than 0 and
// `expected` goes to `report` with `message`.
Outcome Run(tables::TableDeclaration& table, std::uint16_t code, std::string_view message,
            const ExchangeReport& report, std::int32_t number = 0, std::uint16_t expected = 0);

// Runs an operation whose failure is not reported.
Outcome RunQuietly(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0);

// The writes of an export or import to one file, committed in batches: each
// batch reaches the disk whole or not at all, and an interruption keeps the
// batches committed before it. Far fewer flushes than one per record.
class WriteBatches {
 public:
  WriteBatches(tables::TableDeclaration& table, std::size_t batchRecords, std::string_view message,
               const ExchangeReport& report)
      : table_(table), batchRecords_(batchRecords), message_(message), report_(report) {}
  ~WriteBatches() { finish(); }

  // Before each write: begins a batch, or commits a full one and begins the
  // next. False (reported) when that failed.
  bool beforeWrite();
  // After a failed write: the open batch is rolled back.
  void abandon();
  // Commits the open batch; false (reported) when that failed.
  bool finish();
  // Writes in the batches committed so far.
  std::size_t committed() const { return committed_; }

 private:
  bool begin();
  tables::TableDeclaration& table_;
  std::size_t batchRecords_;
  std::string_view message_;
  const ExchangeReport& report_;
  std::size_t written_ = 0;  // in the open batch
  std::size_t committed_ = 0;
  bool open_ = false;
};

// The full path of the physical file a declaration names, or nothing.
std::optional<std::string> PhysicalPath(const tables::TableDeclaration& table);

// Reports that the change file is the card file itself, with `message`.
void RefuseSameFile(std::string_view message, std::string_view role, const ExchangeReport& report);

}  // namespace quillet::cards::exchange
