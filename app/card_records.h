// The record operations of card editing on the card file, each through
// CardFileCall with its outcome posted for ReportFailure. Every one acts on
// or makes the card file's current record: the one last read, added or
// rewritten.
#pragma once

#include <cstdint>

#include "app/error_state.h"
#include "app/table_calls.h"
#include "tables/operation_codes.h"

namespace quillet::app {

// Reads the record at `position` into the card record buffer.
inline bool ReadCardAt(std::int32_t position) {
  CardFileCall(tables::kGetByPointer, position);
  return LastError().code == 0;
}

// Rewrites the current record from the card record buffer.
inline bool RewriteCard() {
  CardFileCall(tables::kPutRecord);
  return LastError().code == 0;
}

// Adds the card record buffer as a new record, which becomes current.
inline bool AddCard() {
  CardFileCall(tables::kAddRecord);
  return LastError().code == 0;
}

// The record position of the current record.
inline std::int32_t CurrentRecordPosition() { return CardFileCall(tables::kRecordPointer); }

}  // namespace quillet::app
