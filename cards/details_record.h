// The record of the details file ("QLD:"): one part of one row. A row is a
// card's details (kind Card, under the card's created stamp), the file's
// own address-book state (kind AddressBook, stamp zero) or a mark (kinds
// Pairing and Carry, their text a placeholder); its encoded text
// is cut into parts of at most kPartText bytes, numbered from 0, so that a
// photo of any size fits. The one key DETAILSKEY (kind, created date,
// created time, part; no duplicates) finds every part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

// AddressBook: the file's own state. Card: a card's details. Pairing: in a
// change file's details, the change file's stamp. Carry: a card that
// travels with the next change export whatever its changed stamp.
enum class DetailsRowKind : std::uint8_t { AddressBook = 0, Card = 1, Pairing = 2, Carry = 3 };

// A typical row (a UID and a few properties) fits one part; a photo takes
// many. Records are of one length, so a smaller part wastes less.
inline constexpr std::size_t kPartText = 512;
inline constexpr std::size_t kDetailsRecordSize = 1 + 4 + 4 + 4 + 4 + kPartText;

struct DetailsRecord {
  unsigned char ROWKIND;
  Int32LE CREATEDDATE;
  Int32LE CREATEDTIME;
  Int32LE PART;
  Int32LE LENGTH;  // bytes of TEXT in use: a part may end in blanks
  char TEXT[kPartText];

  Stamp created() const { return {CREATEDDATE, CREATEDTIME}; }
  std::string_view text() const {
    const std::size_t length = LENGTH < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(LENGTH), kPartText);
    return {TEXT, length};
  }
  std::span<char, kDetailsRecordSize> bytes() {
    return std::span<char, kDetailsRecordSize>(reinterpret_cast<char*>(this), kDetailsRecordSize);
  }
  // Every byte blank, as a record buffer starts.
  void clear() { std::ranges::fill(bytes(), ' '); }
};
static_assert(sizeof(DetailsRecord) == kDetailsRecordSize);

inline constexpr std::string_view kDetailsPrefix = "QLD";

// The declaration of the details file over a name variable and a record.
tables::TableDeclaration DetailsFileDeclaration(std::span<const char> nameVariable, DetailsRecord& record);

}  // namespace quillet::cards
