// Constants of the records a table keeps in a keyed page file: record kinds,
// key and memo flags, type codes and the limits of a declaration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/page/page_format.h"

namespace quillet::tables {

// Record kinds: the byte after the 4-byte table number in every key.
// Kinds 0 .. 239 are the index records of key number k.
inline constexpr uint8_t kKindDataRecord = 0xF3;
inline constexpr uint8_t kKindCounter = 0xF6;
inline constexpr uint8_t kKindDefinitionBlock = 0xFA;
inline constexpr uint8_t kKindMemoSegment = 0xFC;
// First byte of a table-name record's key; no table number begins with it.
inline constexpr uint8_t kTableNamePrefix = 0xFE;

inline constexpr size_t kTableNumberSize = 4;
inline constexpr size_t kRecordNumberSize = 4;
inline constexpr size_t kDataKeySize = 9;        // table number, kind, record number
inline constexpr size_t kCounterKeySize = 6;     // table number, kind, owner
inline constexpr size_t kCounterDataSize = 8;    // count u32 LE, mark u32 LE
inline constexpr size_t kDefinitionKeySize = 7;  // table number, kind, block u16 LE
inline constexpr size_t kMemoKeySize = 12;       // table number, kind, record, memo, segment u16 BE

inline constexpr size_t kDefinitionBlockSize = 512;
inline constexpr size_t kMemoSegmentSize = 256;
inline constexpr size_t kBlobLengthSize = 4;

// Declaration limits. A definition may declare a record of up to 15,104
// bytes (0x3B00): one stored with such a length still opens.
inline constexpr size_t kMaxDeclaredRecordLength = 15104;
// What the page storage can hold, which a new table must keep to (a table
// beyond it could store no record at all). A data record is its 9 key bytes
// plus the record, and storage keeps key plus data to 15,076 bytes: 15,067.
inline constexpr size_t kMaxStorableRecordLength = storage::page_format::kMaxRecordLength - kDataKeySize;
// An index record's key is the table number, the key number, the key value
// and, for a key with duplicates, the record number; storage keeps keys to
// 7,531 bytes. One limit for every key, duplicates or not: 7,522.
inline constexpr size_t kMaxKeyValueLength =
    storage::page_format::kMaxKeyLength - kTableNumberSize - 1 - kRecordNumberSize;
static_assert(kMaxStorableRecordLength == 15067 && kMaxKeyValueLength == 7522);
inline constexpr size_t kMaxKeys = 240;
inline constexpr size_t kMaxMemos = 255;
inline constexpr size_t kMaxMemoSize = 64000;

// Table attribute byte of a declaration.
inline constexpr uint8_t kTableMayCreate = 0x04;
inline constexpr uint8_t kTableOem = 0x20;

// KeyInfo flags.
inline constexpr uint8_t kKeyDuplicates = 0x01;
inline constexpr uint8_t kKeyOmitEmpty = 0x02;
inline constexpr uint8_t kKeyNoCase = 0x04;
inline constexpr uint8_t kKeyFlag08 = 0x08;
inline constexpr uint8_t kKeyLooseFlag10 = 0x10;  // stored copy may differ in this bit
inline constexpr uint8_t kKeyDeferred = 0x20;
inline constexpr uint8_t kKeyDynamic = 0x40;
inline constexpr uint8_t kKeyDeclaredFlagMask = 0x1F;  // bits taken from the declaration

// MemoInfo flags.
inline constexpr uint16_t kMemoBinary = 0x02;
inline constexpr uint16_t kMemoBlob = 0x04;

// Field type codes.
enum FieldType : uint8_t {
  kTypeByte = 1,
  kTypeShort = 2,
  kTypeUShort = 3,
  kTypeLong = 6,
  kTypeULong = 7,
  kTypeFloat = 8,
  kTypeDouble = 9,
  kTypeDecimal = 10,
  kTypeDecimal11 = 11,  // not accepted, but stored with decimal items when overlaying
  kTypeString = 18,
  kTypeCString = 19,
  kTypePString = 20,
  kTypeGroup = 22,
};

// True for the type codes a declaration may hold without overlaying.
constexpr bool isAcceptedType(uint8_t type) {
  return (type >= 1 && type <= 3) || (type >= 6 && type <= 10) || (type >= 18 && type <= 20) ||
         type == kTypeGroup;
}

constexpr bool isTextType(uint8_t type) { return type >= kTypeString && type <= kTypePString; }
constexpr bool isDecimalType(uint8_t type) { return type == kTypeDecimal || type == kTypeDecimal11; }

}  // namespace quillet::tables
