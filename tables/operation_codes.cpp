/*
 * Describes every operation code as a row of constant data, found by using the code as the index.
 * Rows must therefore stay in code order, and codes without an operation keep a row with an empty
 * name. The table has room for codes 0 to 81; a row too many does not compile, while one left out
 * at the end would silently become an empty row.
 */
#include "tables/operation_codes.h"

#include <array>

namespace quillet::tables {

namespace {

// Short names for the table's columns: the file-state bits (O open, C current
// record, T in a transaction, S streaming, L locked, Q sequence set, W opened
// for writing, X exclusive) and the post flags. The rebuilds require W | X
// without O: they run on a closed table and open it themselves.
constexpr uint8_t O = kStateOpen;
// The gets and the next and previous moves set this bit on success and clear it on failure, so a
// failed move leaves no record to put or erase. The two regets do not clear it when they fail, and
// skipRecords clears it either way.
constexpr uint8_t C = kStateCurrent;
// Set by joinTransaction and cleared by a successful commit or rollback. Rows that forbid it, such
// as closeTable, emptyTable and the index builds, have to wait until the transaction has ended.
constexpr uint8_t T = kStateTransaction;
// streamTable forbids the bit it sets, and flushTable requires it, so the two can only alternate.
constexpr uint8_t S = kStateStream;
// Both lock rows forbid this bit and set it together with X, so a second lock needs an unlock
// first.
constexpr uint8_t L = kStateLocked;
// The rows that set a sequence clear this bit on failure, which means that a failed attempt also
// gives up the sequence set before it.
constexpr uint8_t Q = kStateSequence;
// No row sets this bit, not even openTable, so it has to reach the file state by another way than
// the set column.
constexpr uint8_t W = kStateWrite;
// The last bit that fits the 8-bit columns of OperationRow. A further one, 0x100, would turn into
// 0 in a constant declared like these, so the columns and constants would need widening first.
constexpr uint8_t X = kStateExclusive;
// Left out for plain queries such as atEnd, recordCount and blobLength, so that asking them does
// not wipe out an error posted earlier.
constexpr uint8_t kClear = kPostClearError;
// Apart from closeTable, the rows with this flag forbid O, as they work on a closed table.
constexpr uint8_t kFree = kPostFreeState;
// atBeginning and atEnd require Q but lack this flag, since they only ask about the sequence.
constexpr uint8_t kSeq = kPostSequence;

// clang-format off
// name, post, required, forbidden, set, clear on success, clear on failure,
// text arguments, text result
constexpr std::array<OperationRow, kLastOperationCode + 1> kRows{{
    /*  0 */ {"", 0, 0, 0, 0, 0, 0, 0, false},
    /*  1 */ {"addRecord", kClear, O | W, 0, C, 0, 0, 0, false},
    /*  2 */ {"atBeginning", 0, O | Q, 0, 0, 0, 0, 0, false},
    /*  3 */ {"rebuildKeys", kClear, W | X, T, 0, 0, 0, 0, false},
    /*  4 */ {"appendRecord", kClear, O | W, 0, 0, 0, 0, 0, false},
    /*  5 */ {"buildDynamicIndex", kClear, O, T, 0, 0, 0, 1, false},
    /*  6 */ {"rebuildKey", kClear, W | X, T, 0, 0, 0, 0, false},
    /*  7 */ {"closeTable", kClear | kFree, O, T, 0, O, 0, 0, false},
    /*  8 */ {"commitTransaction", kClear, O | T, 0, 0, T, 0, 0, false},
    /*  9 */ {"copyTable", kClear | kFree, 0, O, 0, 0, 0, 1, false},
    /* 10 */ {"createTable", kClear | kFree, 0, O, 0, 0, 0, 0, false},
    /* 11 */ {"eraseRecord", kClear, O | C | W, 0, 0, C, 0, 0, false},
    /* 12 */ {"wouldDuplicate", kClear, O | W, 0, 0, 0, 0, 0, false},
    /* 13 */ {"emptyTable", kClear, O | W | X, T, 0, 0, 0, 0, false},
    /* 14 */ {"atEnd", 0, O | Q, 0, 0, 0, 0, 0, false},
    /* 15 */ {"getByKey", kClear, O, 0, C, 0, C, 0, false},
    /* 16 */ {"getByPointer", kClear, O, 0, C, 0, C, 0, false},
    /* 17 */ {"getByKeyAndPointer", kClear, O, 0, C, 0, C, 0, false},
    /* 18 */ {"holdNext", kClear, O, 0, 0, 0, 0, 0, false},
    /* 19 */ {"holdNextFor", kClear, O, 0, 0, 0, 0, 0, false},
    /* 20 */ {"lockTable", kClear, O, L, L | X, 0, 0, 0, false},
    /* 21 */ {"lockTableFor", kClear, O, L, L | X, 0, 0, 0, false},
    /* 22 */ {"joinTransaction", kClear, O, T, T, 0, 0, 0, false},
    /* 23 */ {"tableName", 0, 0, 0, 0, 0, 0, 0, true},
    /* 24 */ {"nextRecord", kClear | kSeq, O | Q, 0, C, 0, C, 0, false},
    /* 25 */ {"openTable", kClear, 0, O, O, 0, 0, 0, false},
    /* 26 */ {"rebuildKeysAndCompact", kClear, W | X, T, 0, C | Q, C | Q, 0, false},
    /* 27 */ {"recordPointer", 0, O | C, 0, 0, 0, 0, 0, false},
    /* 28 */ {"keyPointer", 0, O | C, 0, 0, 0, 0, 0, false},
    /* 29 */ {"flushTable", kClear, O | S, 0, 0, S, 0, 0, false},
    /* 30 */ {"putRecord", kClear, O | C | W, 0, 0, 0, 0, 0, false},
    /* 31 */ {"previousRecord", kClear | kSeq, O | Q, 0, C, 0, C, 0, false},
    /* 32 */ {"recordCount", 0, O, 0, 0, 0, 0, 0, false},
    /* 33 */ {"keyEntryCount", 0, O, 0, 0, 0, 0, 0, false},
    /* 34 */ {"buildFilteredIndex", kClear, O, T, 0, 0, 0, 2, false},
    /* 35 */ {"", 0, 0, 0, 0, 0, 0, 0, false},
    /* 36 */ {"releaseHeld", kClear, O, 0, 0, 0, 0, 0, false},
    /* 37 */ {"removeTable", kClear | kFree, 0, O, 0, 0, 0, 0, false},
    /* 38 */ {"renameTable", kClear | kFree, 0, O, 0, 0, 0, 1, false},
    /* 39 */ {"", 0, 0, 0, 0, 0, 0, 0, false},
    /* 40 */ {"rollbackTransaction", kClear, O | T, 0, 0, T, 0, 0, false},
    /* 41 */ {"setRecordOrder", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 42 */ {"setRecordOrderFromKey", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 43 */ {"setRecordOrderFromPointer", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 44 */ {"setKeyOrder", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 45 */ {"setKeyOrderFromValue", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 46 */ {"setKeyOrderFromPointer", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 47 */ {"setKeyOrderFromValueAndPointer", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
    /* 48 */ {"shareTable", kClear, 0, O, O, 0, 0, 0, false},
    /* 49 */ {"skipRecords", kClear | kSeq, O | Q, 0, 0, C, C, 0, false},
    /* 50 */ {"unlockTable", kClear, O | L, T, 0, L, 0, 0, false},
    /* 51 */ {"", 0, O, 0, 0, 0, 0, 0, false},
    /* 52 */ {"tableBytes", kClear, O, 0, 0, 0, 0, 0, false},
    /* 53 */ {"", 0, O, 0, C, 0, C, 0, false},
    /* 54 */ {"putByPointer", kClear, O | W, 0, 0, 0, C, 0, false},
    /* 55 */ {"", 0, O | W, 0, 0, 0, 0, 0, false},
    /* 56 */ {"streamTable", kClear, O, S, S, 0, 0, 0, false},
    /* 57 */ {"keyWouldDuplicate", kClear, O, 0, 0, 0, 0, 0, false},
    /* 58 */ {"watchNext", kClear, O, 0, 0, 0, 0, 0, false},
    /* 59 */ {"", 0, O | W, 0, 0, 0, 0, 0, false},
    /* 60 */ {"sendCommand", kClear, 0, 0, 0, 0, 0, 1, true},
    /* 61 */ {"recordPosition", kClear, O | C, 0, 0, 0, 0, 0, true},
    /* 62 */ {"keyPosition", kClear, O | C, 0, 0, 0, 0, 0, true},
    /* 63 */ {"resetToPosition", kClear | kSeq, O, 0, Q, 0, Q, 1, false},
    /* 64 */ {"resetToKeyPosition", kClear | kSeq, O, 0, Q, 0, Q, 1, false},
    /* 65 */ {"skipMemosNext", 0, O, 0, 0, 0, 0, 0, false},
    /* 66 */ {"regetByPosition", kClear, O, 0, C, 0, 0, 1, false},
    /* 67 */ {"regetByKeyPosition", kClear, O, 0, C, 0, 0, 1, false},
    /* 68 */ {"", 0, O, 0, 0, 0, 0, 0, false},
    /* 69 */ {"", 0, O, 0, 0, 0, 0, 0, false},
    /* 70 */ {"", 0, O, 0, 0, 0, 0, 0, false},
    /* 71 */ {"setDriverProperty", kClear, 0, 0, 0, 0, 0, 2, false},
    /* 72 */ {"getDriverProperty", kClear, 0, 0, 0, 0, 0, 1, true},
    /* 73 */ {"currentSetKey", 0, O, 0, 0, 0, 0, 0, false},
    /* 74 */ {"probe", 0, 0, 0, 0, 0, 0, 0, false},
    // readBlobSlice's bytes are its result: pushed like the other text results.
    /* 75 */ {"readBlobSlice", kClear, O, 0, 0, 0, 0, 0, true},
    /* 76 */ {"writeBlobSlice", kClear, O, 0, 0, 0, 0, 1, false},
    /* 77 */ {"blobLength", 0, O | C, 0, 0, 0, 0, 0, false},
    /* 78 */ {"setBlobProperty", kClear, O | C, 0, 0, 0, 0, 1, false},
    /* 79 */ {"getBlobProperty", kClear, O, 0, 0, 0, 0, 0, true},
    /* 80 */ {"", 0, O, 0, 0, 0, 0, 0, false},
    /* 81 */ {"", kClear | kSeq, O, 0, Q, 0, Q, 0, false},
}};
// clang-format on

}  // namespace

// Code 82 gives a null pointer, but 0 or 35 gives a row with an empty name, so callers have to
// check both. The row is static data and stays valid for the whole run.
const OperationRow* operationRow(uint16_t code) {
  return code <= kLastOperationCode ? &kRows[code] : nullptr;
}

}  // namespace quillet::tables
