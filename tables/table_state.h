// TableState: everything the table layer keeps for one declared table, made
// by the first operation on it and freed when an operation's post flags ask
// for it. The next operation builds it again from the declaration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "tables/bytes.h"
#include "tables/counters.h"
#include "tables/operation_codes.h"
#include "tables/record_keys.h"
#include "tables/table_description.h"

namespace quillet::tables {

class RecordStore;
class StorageControl;
struct TableAttachment;
struct TableDeclaration;

// Table flags.
inline constexpr uint16_t kFlagOpen = 0x0001;
inline constexpr uint16_t kFlagHoldNext = 0x0002;
inline constexpr uint16_t kFlagHeld = 0x0004;
inline constexpr uint16_t kFlagWatchNext = 0x0008;
inline constexpr uint16_t kFlagWatched = 0x0010;
inline constexpr uint16_t kFlagSkipMemosNext = 0x0020;
inline constexpr uint16_t kFlagMemosNotLoaded = 0x0040;
inline constexpr uint16_t kFlagFullRebuild = 0x0100;

struct TableState {
  TableState();
  ~TableState();
  TableState(TableState&&) noexcept;
  TableState& operator=(TableState&&) noexcept;

  const TableDeclaration* declaration = nullptr;
  TableDescription description;
  std::string owner;
  std::string options;
  uint8_t attributes = 0;

  // The name variable without trailing blanks; the open replaces it by the
  // full path (and "\!" with the table name when not "UNNAMED").
  std::string fileName;
  uint16_t openMode = 0;
  uint16_t fileState = 0;
  uint16_t postFlags = 0;
  uint16_t lastError = 0;
  // Said after the text of the operation's failure (error_state.h).
  std::string_view errorNote;
  uint16_t tableFlags = 0;
  TableNumber tableNumber{};

  // Sequence (record operations).
  uint8_t sequenceState = 0;
  int sequenceKey = -1;  // key number, -1 = record order
  int setKey = -1;       // key named by the last SET-type operation
  Bytes position;

  uint32_t currentRecord = 0;  // 0 = none
  int32_t holdTimeout = -1;    // seconds, -1 = no limit
  uint32_t holdStart = 0;      // hundredths of a second
  Bytes readImage;
  Bytes diskImage;
  std::string positionText;

  // The physical file's records, attached by the open and shared by every
  // table of the file; none while the table is closed.
  RecordStore* storage = nullptr;
  StorageControl* control = nullptr;
  // What an open table holds besides: its physical file entry, the stores
  // of its dynamic indexes, its held record (table_attachment.h).
  std::unique_ptr<TableAttachment> attachment;
  // Counters changed by the adds of a transaction, not yet written
  // (pending_counters.h).
  std::vector<PendingCounter> pendingCounters;

  bool isOpen() const { return fileState & kStateOpen; }
  bool oem() const;
};

// Makes the TableState of `declaration`: copies its settings and builds the
// description. Returns 0 or the declaration's failure (then `out` is unusable).
[[nodiscard]] uint16_t makeTableState(const TableDeclaration& declaration, TableState& out);

}  // namespace quillet::tables
