// Entries of the application's in-memory lists: the card list of the "ALL"
// tab, the rows of a category or find tab, the category tabs and the undo
// stack.
#pragma once

#include <cstdint>
#include <string>

#include "app/list_order.h"
#include "runtime/ordered_list.h"

namespace quillet::app {

// A row of the "ALL" tab.
struct CardEntry {
  // Record position of the card's live version. 32-bit: record numbers are
  // drawn for every add and never reused, so they soon pass 32,767.
  std::int32_t Position;
  char Text[kListTextSize];  // NAMEKEY (Kind 1) or COMPANYKEY (Kind 2)
  std::uint8_t Kind;      // 1 = under the name, 2 = under the company, 0 = new card
  char Category[15];
};

// A row of a category tab or of the find-result tab.
struct ShownEntry {
  std::int32_t Position;
  char Text[kListTextSize];
  std::uint8_t Kind;
};

// One category tab.
struct CategoryEntry {
  char Name[21];
};

// One operation the Undo command can take back.
struct UndoEntry {
  std::uint8_t Op;  // 1 = new or duplicated card, 3 = save, 4 = delete, 5 = merge, 6 = merged away
  char Text[kListTextSize];
  std::uint8_t Kind;
  std::int32_t NewPosition;
  std::int32_t OldPosition;
};

inline constexpr std::uint8_t kUndoNewCard = 1;
inline constexpr std::uint8_t kUndoNewCardToo = 2;  // taken back like kUndoNewCard
inline constexpr std::uint8_t kUndoSave = 3;
inline constexpr std::uint8_t kUndoDelete = 4;
// A merge of duplicate cards: the kept card's save (OldPosition its old
// version, NewPosition the merged one), above one kUndoMergedAway entry per
// other card of the group (NewPosition its record), taken back together.
inline constexpr std::uint8_t kUndoMerge = 5;
inline constexpr std::uint8_t kUndoMergedAway = 6;

// Lines the list box and the category drop-down show.
std::string CardEntryLine(const CardEntry& entry);
std::string ShownEntryLine(const ShownEntry& entry);
std::string CategoryEntryLine(const CategoryEntry& entry);

using CardListType = runtime::OrderedList<CardEntry>;
using ShownListType = runtime::OrderedList<ShownEntry>;
using CategoryListType = runtime::OrderedList<CategoryEntry>;
using UndoListType = runtime::OrderedList<UndoEntry>;

}  // namespace quillet::app
