// The card record and the change record: one 813-byte layout of 16 fields
// shared by the card file (labels prefixed "QLT:") and the change file
// ("CHG:"), its one key CREATEDKEY, and the derived list texts.
//
// A record is a plain run of bytes with no padding, exactly as the table
// layer reads and writes it: texts are blank-padded UTF-8 byte arrays,
// integers are little-endian.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/byte_order.h"

namespace quillet::cards {

// A signed 32-bit integer stored little-endian in four bytes (no alignment).
class Int32LE {
 public:
  constexpr Int32LE() = default;
  constexpr operator std::int32_t() const {  // NOLINT: reads like the int it holds
    return static_cast<std::int32_t>(base::loadLe32(bytes_));
  }
  constexpr Int32LE& operator=(std::int32_t value) {
    base::storeLe32(bytes_, static_cast<std::uint32_t>(value));
    return *this;
  }

 private:
  std::uint8_t bytes_[4] = {};
};

// A created or changed stamp: standard date and standard time.
struct Stamp {
  std::int32_t date = 0;
  std::int32_t time = 0;
  friend constexpr auto operator<=>(const Stamp&, const Stamp&) = default;
};

inline constexpr std::size_t kRecordSize = 813;

// QLT:Record and CHG:Record. Field names are the labels without prefix.
struct CardRecord {
  unsigned char DELETED;  // 0 = live; the program writes 1 for deleted
  Int32LE CREATEDDATE;    // group CREATED: fixed at creation
  Int32LE CREATEDTIME;
  Int32LE CHANGEDDATE;  // group CHANGED: set by every save
  Int32LE CHANGEDTIME;
  char NAMEKEY[50];     // derived by BuildListKeys
  char COMPANYKEY[50];  // derived by BuildListKeys
  char LASTNAME[30];
  char FIRSTNAME[20];
  char COMPANY[30];
  unsigned char LISTBYCOMPANY;  // 1 = also listed under the company
  char PHONES[200];             // lines separated by CR LF
  char CATEGORY[15];            // blank = no category
  char CONTENTS[400];

  Stamp created() const { return {CREATEDDATE, CREATEDTIME}; }
  Stamp changed() const { return {CHANGEDDATE, CHANGEDTIME}; }
  void setCreated(Stamp s) {
    CREATEDDATE = s.date;
    CREATEDTIME = s.time;
  }
  void setChanged(Stamp s) {
    CHANGEDDATE = s.date;
    CHANGEDTIME = s.time;
  }

  friend bool operator==(const CardRecord& a, const CardRecord& b) {
    return std::ranges::equal(a.bytes(), b.bytes());
  }

  // The record's bytes, as the table layer's record buffer.
  std::span<char, kRecordSize> bytes() {
    return std::span<char, kRecordSize>(reinterpret_cast<char*>(this), kRecordSize);
  }
  std::span<const char, kRecordSize> bytes() const {
    return std::span<const char, kRecordSize>(reinterpret_cast<const char*>(this), kRecordSize);
  }
};

// Every text blank, every number zero.
void ClearRecord(CardRecord& record);

// Derives NAMEKEY and COMPANYKEY from the name fields; clears LISTBYCOMPANY
// for a named card without a company.
void BuildListKeys(CardRecord& record);

// ---------------------------------------------------------------------------
// The layout as data, for the table declarations of both files.

// Type codes as the table layer stores them.
enum class FieldType : std::uint8_t {
  UnsignedByte = 1,
  Signed32 = 6,
  FixedText = 18,
  Group = 22,
};

// Field numbers: 1-based positions in declaration order, groups included.
namespace field {
inline constexpr std::int16_t DELETED = 1;
inline constexpr std::int16_t CREATED = 2;
inline constexpr std::int16_t CREATEDDATE = 3;
inline constexpr std::int16_t CREATEDTIME = 4;
inline constexpr std::int16_t CHANGED = 5;
inline constexpr std::int16_t CHANGEDDATE = 6;
inline constexpr std::int16_t CHANGEDTIME = 7;
inline constexpr std::int16_t NAMEKEY = 8;
inline constexpr std::int16_t COMPANYKEY = 9;
inline constexpr std::int16_t LASTNAME = 10;
inline constexpr std::int16_t FIRSTNAME = 11;
inline constexpr std::int16_t COMPANY = 12;
inline constexpr std::int16_t LISTBYCOMPANY = 13;
inline constexpr std::int16_t PHONES = 14;
inline constexpr std::int16_t CATEGORY = 15;
inline constexpr std::int16_t CONTENTS = 16;
}  // namespace field

struct FieldLayout {
  std::int16_t number;
  std::string_view name;  // without prefix
  FieldType type;
  std::uint16_t offset;
  std::uint16_t size;
  std::uint8_t depth;  // 0 = directly in the record, 1 = member of a group
};

inline constexpr std::array<FieldLayout, 16> kRecordFields{{
    {field::DELETED, "DELETED", FieldType::UnsignedByte, 0, 1, 0},
    {field::CREATED, "CREATED", FieldType::Group, 1, 8, 0},
    {field::CREATEDDATE, "CREATEDDATE", FieldType::Signed32, 1, 4, 1},
    {field::CREATEDTIME, "CREATEDTIME", FieldType::Signed32, 5, 4, 1},
    {field::CHANGED, "CHANGED", FieldType::Group, 9, 8, 0},
    {field::CHANGEDDATE, "CHANGEDDATE", FieldType::Signed32, 9, 4, 1},
    {field::CHANGEDTIME, "CHANGEDTIME", FieldType::Signed32, 13, 4, 1},
    {field::NAMEKEY, "NAMEKEY", FieldType::FixedText, 17, 50, 0},
    {field::COMPANYKEY, "COMPANYKEY", FieldType::FixedText, 67, 50, 0},
    {field::LASTNAME, "LASTNAME", FieldType::FixedText, 117, 30, 0},
    {field::FIRSTNAME, "FIRSTNAME", FieldType::FixedText, 147, 20, 0},
    {field::COMPANY, "COMPANY", FieldType::FixedText, 167, 30, 0},
    {field::LISTBYCOMPANY, "LISTBYCOMPANY", FieldType::UnsignedByte, 197, 1, 0},
    {field::PHONES, "PHONES", FieldType::FixedText, 198, 200, 0},
    {field::CATEGORY, "CATEGORY", FieldType::FixedText, 398, 15, 0},
    {field::CONTENTS, "CONTENTS", FieldType::FixedText, 413, 400, 0},
}};

// Label prefixes of the two files.
inline constexpr std::string_view kCardPrefix = "QLT";
inline constexpr std::string_view kChangePrefix = "CHG";

// "QLT:LASTNAME" from "QLT" and the field.
std::string FieldLabel(std::string_view prefix, const FieldLayout& field);

// The key CREATEDKEY: created date, created time, deleted flag, all
// ascending; duplicates allowed, since deleted versions of one card share
// their created stamp.
inline constexpr std::uint16_t kKeyDuplicatesAllowed = 0x0001;

struct KeyLayout {
  std::string_view name;  // without prefix
  std::uint16_t attributes;
  std::array<std::int16_t, 3> components;  // +n = field n ascending
};

inline constexpr KeyLayout kCreatedKey{
    "CREATEDKEY", kKeyDuplicatesAllowed, {field::CREATEDDATE, field::CREATEDTIME, field::DELETED}};

inline constexpr std::string_view kCardKeyLabel = "QLT:CREATEDKEY";
inline constexpr std::string_view kChangeKeyLabel = "CHG:CREATEDKEY";
static_assert(kCardKeyLabel.size() == 14 && kChangeKeyLabel.size() == 14);

}  // namespace quillet::cards
