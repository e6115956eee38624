/*
 * Runs table operations for the exchange code and reports failures under the caller's message,
 * groups writes into transactions, and compares files by physical path. It also finds the card
 * file's header record, writes the export stamp into it, and words the summary of an export or
 * import.
 */
#include "cards/exchange_steps.h"

#include <filesystem>
#include <string>

#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

namespace exchange {

Outcome RunQuietly(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number) {
  return runOperation(table, code, number);
}

// `expected` only keeps that code from being reported; the outcome still carries it, and the
// caller must test for it.
Outcome Run(tables::TableDeclaration& table, std::uint16_t code, std::string_view message,
            const ExchangeReport& report, std::int32_t number, std::uint16_t expected) {
  Outcome out = RunQuietly(table, code, number);
  if (out.code != 0 && out.code != expected) report({message, out.code, tables::errorText()});
  return out;
}

bool WriteBatches::begin() {
  if (!beginTransaction(table_).ok()) {
    report_({message_, tables::errorCode(), tables::errorText()});
    return false;
  }
  open_ = true;
  written_ = 0;
  return true;
}

// Counts a write before it is made. With batchRecords_ at 100, calls 1 to 100 share a transaction
// and call 101 commits it and begins the next, so the last batch stays open until finish is
// called.
bool WriteBatches::beforeWrite() {
  if (open_ && written_ >= batchRecords_ && !finish()) return false;
  if (!open_ && !begin()) return false;
  ++written_;
  return true;
}

void WriteBatches::abandon() {
  if (!open_) return;
  rollBackTransaction();
  open_ = false;
}

bool WriteBatches::finish() {
  if (!open_) return true;
  // Cleared before the commit, so that abandon does nothing after a commit that failed; committed_
  // grows only on success.
  open_ = false;
  if (commitTransaction().ok()) {
    committed_ += written_;
    return true;
  }
  report_({message_, tables::errorCode(), tables::errorText()});
  return false;
}

void RefuseSameFile(std::string_view message, std::string_view role, const ExchangeReport& report) {
  report({message, tables::kAccessDenied, "The " + std::string(role) + " is the open card file"});
}

// A table name behind the file name is left off, so two tables in one file give the same path.
std::optional<std::string> PhysicalPath(const tables::TableDeclaration& table) {
  std::string_view name = tables::clipName(std::string_view(table.nameVariable.data(), table.nameVariable.size()));
  std::string full;
  if (tables::completeFileName(tables::splitTableName(name).file, full) != 0) return std::nullopt;
  return full;
}

}  // namespace exchange

// Paths that cannot be completed, or that the file system cannot compare, count as different
// files.
bool SameFile(const tables::TableDeclaration& a, const tables::TableDeclaration& b) {
  std::optional<std::string> pa = exchange::PhysicalPath(a), pb = exchange::PhysicalPath(b);
  if (!pa || !pb) return false;
  if (*pa == *pb) return true;
  // Another name of the same file: a link, or a path through a linked folder.
  std::error_code ec;
  return std::filesystem::equivalent(*pa, *pb, ec) && !ec;
}

// The header is the first record in record order; the pointer returned lets SetLastExportStamp
// come back to it.
std::optional<std::int32_t> ReadHeaderRecord(tables::TableDeclaration& cardFile, const ExchangeReport& report) {
  using exchange::Run;
  if (!Run(cardFile, tables::kSetRecordOrder, exchange_message::GetFirstRecord, report).ok()) return std::nullopt;
  if (!Run(cardFile, tables::kNextRecord, exchange_message::GetFirstRecord, report).ok()) return std::nullopt;
  exchange::Outcome position = Run(cardFile, tables::kRecordPointer, exchange_message::GetFirstRecord, report);
  if (!position.ok()) return std::nullopt;
  return position.value;
}

bool SetLastExportStamp(tables::TableDeclaration& cardFile, CardRecord& card, std::int32_t headerPosition,
                        Stamp stamp, const ExchangeReport& report) {
  using exchange::Run;
  // `card` must be the record behind `cardFile`: the lookup fills it with the header's other
  // fields, which the put writes back. Setting the stamp before the lookup would lose it.
  if (!Run(cardFile, tables::kGetByPointer, exchange_message::GetFirstRecord, report, headerPosition).ok())
    return false;
  card.setChanged(stamp);
  return Run(cardFile, tables::kPutRecord, exchange_message::PutFirstRecord, report).ok();
}

std::vector<std::string> SummaryLines(const ExportResult& result) {
  return {"Records Read: " + std::to_string(result.read), "Records Exported: " + std::to_string(result.exported)};
}

std::vector<std::string> SummaryLines(const ImportResult& result) {
  std::vector<std::string> lines{"Records Read: " + std::to_string(result.read),
                                 "Records Imported: " + std::to_string(result.imported)};
  if (result.passedOver > 0) lines.push_back("Records Passed Over: " + std::to_string(result.passedOver));
  return lines;
}

}  // namespace quillet::cards
