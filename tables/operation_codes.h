// The operation codes of the table layer's entry point and, for each, its
// row of the file-state table: post flags and the file-state bits it
// requires, forbids, sets on success and clears on success or failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillet::tables {

enum OperationCode : uint16_t {
  kAddRecord = 1,
  kAtBeginning = 2,
  kRebuildKeys = 3,
  kAppendRecord = 4,
  kBuildDynamicIndex = 5,
  kRebuildKey = 6,
  kCloseTable = 7,
  kCommitTransaction = 8,
  kCopyTable = 9,
  kCreateTable = 10,
  kEraseRecord = 11,
  kWouldDuplicate = 12,
  kEmptyTable = 13,
  kAtEnd = 14,
  kGetByKey = 15,
  kGetByPointer = 16,
  kGetByKeyAndPointer = 17,
  kHoldNext = 18,
  kHoldNextFor = 19,
  kLockTable = 20,
  kLockTableFor = 21,
  kJoinTransaction = 22,
  kTableName = 23,
  kNextRecord = 24,
  kOpenTable = 25,
  kRebuildKeysAndCompact = 26,
  kRecordPointer = 27,
  kKeyPointer = 28,
  kFlushTable = 29,
  kPutRecord = 30,
  kPreviousRecord = 31,
  kRecordCount = 32,
  kKeyEntryCount = 33,
  kBuildFilteredIndex = 34,
  kReleaseHeld = 36,
  kRemoveTable = 37,
  kRenameTable = 38,
  kRollbackTransaction = 40,
  kSetRecordOrder = 41,
  kSetRecordOrderFromKey = 42,
  kSetRecordOrderFromPointer = 43,
  kSetKeyOrder = 44,
  kSetKeyOrderFromValue = 45,
  kSetKeyOrderFromPointer = 46,
  kSetKeyOrderFromValueAndPointer = 47,
  kShareTable = 48,
  kSkipRecords = 49,
  kUnlockTable = 50,
  kTableBytes = 52,
  kPutByPointer = 54,
  kStreamTable = 56,
  kKeyWouldDuplicate = 57,
  kWatchNext = 58,
  kSendCommand = 60,
  kRecordPosition = 61,
  kKeyPosition = 62,
  kResetToPosition = 63,
  kResetToKeyPosition = 64,
  kSkipMemosNext = 65,
  kRegetByPosition = 66,
  kRegetByKeyPosition = 67,
  kSetDriverProperty = 71,
  kGetDriverProperty = 72,
  kCurrentSetKey = 73,
  kProbe = 74,
  kReadBlobSlice = 75,
  kWriteBlobSlice = 76,
  kBlobLength = 77,
  kSetBlobProperty = 78,
  kGetBlobProperty = 79,
};

inline constexpr uint16_t kLastOperationCode = 81;

// File-state bits of an open table (TableState::fileState).
inline constexpr uint16_t kStateOpen = 0x01;
inline constexpr uint16_t kStateCurrent = 0x02;      // a current record to put, erase or point at
inline constexpr uint16_t kStateTransaction = 0x04;  // joined to the process's transaction
inline constexpr uint16_t kStateStream = 0x08;       // flushed only when many pages are pending
inline constexpr uint16_t kStateLocked = 0x10;       // table lock held by this program
inline constexpr uint16_t kStateSequence = 0x20;     // a sequence set for next and previous
inline constexpr uint16_t kStateWrite = 0x40;        // opened with write access
inline constexpr uint16_t kStateExclusive = 0x80;    // opened denying others, or locked

// Post flags: what the entry point does after the operation.
inline constexpr uint16_t kPostClearError = 0x01;  // a success clears the posted error
inline constexpr uint16_t kPostFreeState = 0x02;   // the TableState goes with a closed table
inline constexpr uint16_t kPostSequence = 0x04;    // a sequence operation (moves or sets it)

struct OperationRow {
  std::string_view name;  // empty for a code without an operation
  uint8_t post = 0;
  uint8_t required = 0;
  uint8_t forbidden = 0;
  uint8_t set = 0;
  uint8_t clearOnSuccess = 0;
  uint8_t clearOnFailure = 0;
  uint8_t textArguments = 0;  // taken from the evaluation stack
  bool textResult = false;    // pushes a text on the evaluation stack
};

// The row of `code` (0 .. 81); nothing for codes above 81.
const OperationRow* operationRow(uint16_t code);

}  // namespace quillet::tables
