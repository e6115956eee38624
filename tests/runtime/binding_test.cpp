/*
 * Checks how a binding moves text into and out of a program variable, for numbers of three widths
 * and for a fixed text field.
 */
#include "runtime/binding.h"

#include <gtest/gtest.h>

#include <cstring>

using quillet::runtime::Binding;

// A number too large for its type keeps its low bits: 300 in a byte is 300 - 256 = 44, and 70000
// in a short is 70000 - 65536 = 4464. Text that is empty or not wholly a number stores 0.
TEST(Binding, NumbersStoreDecimalTextCutToTheirType) {
  struct Case {
    const char* text;
    std::int64_t asByte, asShort, asLong;
  };
  const Case cases[] = {
      {"12", 12, 12, 12},
      {"  7  ", 7, 7, 7},
      {"300", 44, 300, 300},
      {"-1", 255, -1, -1},
      {"70000", 112, 4464, 70000},
      {"", 0, 0, 0},
      {"12abc", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at 9, which no case expects, shows up a store that leaves the variable untouched.
    std::uint8_t b = 9;
    std::int16_t s = 9;
    std::int32_t l = 9;
    Binding::byte(&b).store(c.text);
    Binding::shortNumber(&s).store(c.text);
    Binding::longNumber(&l).store(c.text);
    EXPECT_EQ(b, c.asByte) << c.text;
    EXPECT_EQ(s, c.asShort) << c.text;
    EXPECT_EQ(l, c.asLong) << c.text;
  }
  std::int16_t s = -42;
  EXPECT_EQ(Binding::shortNumber(&s).text(), "-42");
}

TEST(Binding, TextIsCutOnCharacterBoundariesAndPadded) {
  char field[5];
  Binding text = Binding::text(field);
  text.store("ab\xC3\xA9\xC3\xA9");  // "abéé": the second é does not fit
  EXPECT_EQ(std::string(field, sizeof field), "ab\xC3\xA9 ");
  EXPECT_EQ(text.text(), "ab\xC3\xA9");
  EXPECT_EQ(text.size(), 5u);
  EXPECT_FALSE(text.isNumber());
  EXPECT_EQ(text.number(), 0);
  EXPECT_EQ(text.listSource(), nullptr);
}
