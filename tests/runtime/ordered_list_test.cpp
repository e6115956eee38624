/*
 * Exercises a list whose entries pass through one buffer: the caller fills the buffer, then add,
 * addSorted, find or put works from it, and get or a successful find loads an entry back. Entries
 * are numbered from 1, and position() names the current one. Failing calls return kEntryNotFound.
 */
#include "runtime/ordered_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "resources/error_texts.h"

using quillet::runtime::kEntryNotFound;
using quillet::runtime::OrderedList;

namespace {

// Shaped like the card list's entries: a number, a text, a kind.
struct Row {
  std::int16_t Position;
  char Text[8];
  std::uint8_t Kind;
};

// Text has no terminator when all 8 bytes are used, so the view is bounded by the field's size.
std::string shown(const Row& row) { return std::string(quillet::base::clip(std::string_view(row.Text, sizeof row.Text))); }

// Sets two fields of the buffer and leaves Kind as the last operation left it.
void fill(OrderedList<Row>& list, std::int16_t position, std::string_view text) {
  list.buffer().Position = position;
  quillet::base::assignFixed(list.buffer().Text, text);
}

std::vector<std::string> lines(const OrderedList<Row>& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= list.rowCount(); ++i) out.push_back(list.rowText(i));
  return out;
}

}  // namespace

TEST(OrderedList, SortedInsertPutsEqualTextsAfterExistingOnes) {
  OrderedList<Row> list(shown);
  const std::pair<std::int16_t, const char*> adds[] = {{1, "Nolan"}, {2, "Adams"}, {3, "Nolan"}, {4, ", John"},
                                                       {5, "Baker"}, {6, "Nolan"}, {7, "\xC3\x89mile"}};
  OrderedList<Row> appended(shown);
  for (auto [pos, text] : adds) {
    fill(list, pos, text);
    list.addSorted(&Row::Text);
    EXPECT_EQ(list.at(list.position()).Position, pos);  // position names the new entry
    fill(appended, pos, text);
    appended.add();
  }
  // Appending all and sorting once gives the very same order.
  appended.sortStable(&Row::Text);
  for (std::int32_t i = 1; i <= list.count(); ++i) EXPECT_EQ(appended.at(i).Position, list.at(i).Position) << i;
  // Bytes compare unsigned: the UTF-8 letter sorts after every ASCII text.
  EXPECT_EQ(lines(list), (std::vector<std::string>{", John", "Adams", "Baker", "Nolan", "Nolan", "Nolan", "\xC3\x89mile"}));
  // Entries 4 to 6 are the Nolans, after ", John", Adams and Baker; their numbers show that equal
  // texts kept the order of insertion.
  std::vector<int> nolans;
  for (int i = 4; i <= 6; ++i) nolans.push_back(list.at(i).Position);
  EXPECT_EQ(nolans, (std::vector<int>{1, 3, 6}));

  // Numbers order numerically, negative ones first.
  OrderedList<Row> byNumber;
  // Compared as bytes, -2 would land after 300, so this catches a sort that ignores the field's
  // type.
  for (std::int16_t n : {300, -2, 7}) {
    byNumber.buffer().Position = n;
    byNumber.addSorted(&Row::Position);
  }
  EXPECT_EQ(byNumber.at(1).Position, -2);
  EXPECT_EQ(byNumber.at(3).Position, 300);
}

TEST(OrderedList, ReadsBeyondTheEndFailWithEntryNotFoundAndKeepPosition) {
  OrderedList<Row> list(shown);
  EXPECT_EQ(list.get(1), kEntryNotFound);
  EXPECT_EQ(list.put(), kEntryNotFound);
  EXPECT_EQ(list.remove(), kEntryNotFound);
  fill(list, 1, "one");
  list.add();
  fill(list, 2, "two");
  list.add();
  ASSERT_EQ(list.get(1), 0);
  // With two entries and position 1, these are zero, negative, one past the end and far past it.
  // Neither the position nor the buffer may change.
  for (std::int32_t bad : {0, -1, 3, 1000}) {
    EXPECT_EQ(list.get(bad), kEntryNotFound) << bad;
    EXPECT_EQ(list.remove(bad), kEntryNotFound) << bad;
    EXPECT_EQ(list.position(), 1);
    EXPECT_EQ(list.buffer().Position, 1);
  }
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(quillet::resources::errorText(kEntryNotFound).value_or(""), "Entry Not Found");
  EXPECT_EQ(list.rowText(3), "");
}

TEST(OrderedList, FindPutAndDeleteByPosition) {
  OrderedList<Row> list(shown);
  for (auto [pos, text] : {std::pair<std::int16_t, const char*>{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}}) {
    fill(list, pos, text);
    list.add();
  }
  // find() compares Text alone: Position 0 in the buffer does not matter and is replaced by the
  // found entry's 1.
  fill(list, 0, "c");
  ASSERT_EQ(list.find(&Row::Text), 0);
  EXPECT_EQ(list.position(), 3);
  EXPECT_EQ(list.buffer().Position, 1);
  list.buffer().Kind = 2;
  // put() writes the buffer over the entry that find() made current, number 3.
  ASSERT_EQ(list.put(), 0);
  EXPECT_EQ(list.at(3).Kind, 2);

  fill(list, 0, "zz");
  EXPECT_EQ(list.find(&Row::Text), kEntryNotFound);
  EXPECT_EQ(list.position(), 3);

  // Delete every entry with Position 1, looking at the same index again
  // after each deletion.
  for (std::int32_t i = 1; i <= list.count();) {
    ASSERT_EQ(list.get(i), 0);
    // Removal moves later entries down, so i stays put. From a, b, c, d: a goes at 1, b is passed
    // at 1, c goes at 2, d is passed at 2.
    if (list.buffer().Position == 1) ASSERT_EQ(list.remove(i), 0);
    else ++i;
  }
  EXPECT_EQ(lines(list), (std::vector<std::string>{"b", "d"}));

  list.free();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.position(), 0);
}
