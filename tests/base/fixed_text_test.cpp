/*
 * Covers text kept in fixed-size fields padded with spaces: writing it without splitting a UTF-8
 * character, and reading it back with the padding removed. Sizes count bytes, not characters, and
 * a NUL is text rather than padding.
 */
#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <array>

#include "base/utf8.h"

namespace quillet::base {
namespace {

TEST(FixedText, AssignCutsOnCharacterBoundaryAndPads) {
  struct Case {
    std::string_view value;
    std::size_t size;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Smith", 8, "Smith   "},
      {"Smithson", 5, "Smith"},
      {"", 3, "   "},
      {"M\xC3\xBCller", 2, "M "},                         // cut would split "ü"
      {"M\xC3\xBCller", 3, "M\xC3\xBC"},                  // "ü" fits exactly
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC  "},  // two "€", room for one
      {"a\xF0\x9F\x98\x80", 4, "a   "},                   // four-byte sequence does not fit
      {"a\xF0\x9F\x98\x80", 5, "a\xF0\x9F\x98\x80"},
      // Stray bytes that form no sequence are cut like single characters.
      {"\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"},
      {"ab\xC3", 2, "ab"},
      {"a\xC3x", 2, "a\xC3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedText(c.value, c.size), c.expected) << c.value << " into " << c.size;
    // The field is larger than the sizes in the table and filled with a mark, so the byte just
    // after the target span shows an overrun. A new case must keep its size below 16 for that byte
    // to exist.
    std::array<char, 16> field;
    field.fill('x');
    assignFixed(std::span(field).first(c.size), c.value);
    EXPECT_EQ(std::string_view(field.data(), c.size), c.expected);
    EXPECT_EQ(field[c.size], 'x') << "wrote past the field";
  }
}

TEST(FixedText, AssignFromTheFieldItself) {
  std::string field = "   Smith  ";
  // The value lies inside the field being written, three bytes in. Its seven bytes must reach the
  // front before padding overwrites them.
  assignFixed(field, left(field));
  EXPECT_EQ(field, "Smith     ");
  EXPECT_EQ(utf8Prefix("\xC3\xBC\xC3\xBC", 3), "\xC3\xBC");
}

TEST(FixedText, ClipLeftAndBlank) {
  EXPECT_EQ(clip("  ab c  "), "  ab c");
  EXPECT_EQ(clip("    "), "");
  EXPECT_EQ(left("  ab c  "), "ab c  ");
  EXPECT_EQ(left("    "), "");
  EXPECT_EQ(clip(left("  x ")), "x");
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank("   "));
  EXPECT_FALSE(isBlank("  .  "));
  // The explicit length keeps the NUL in the view; a plain literal would end before it and count
  // as blank.
  EXPECT_FALSE(isBlank(std::string_view("\0  ", 3)));
}

// Long padded fields, the text ending or a mark standing on every side of an
// eight-byte step from either end.
TEST(FixedText, ClipAndBlankOverLongPadding) {
  for (std::size_t length : {7u, 8u, 9u, 16u, 17u, 63u, 64u, 1000u}) {
    EXPECT_EQ(clip(std::string(length, ' ')), "") << length;
    EXPECT_TRUE(isBlank(std::string(length, ' '))) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string field(length, ' ');
      // Even positions get a letter and odd ones a NUL, so both must stop the scan for spaces.
      field[at] = at % 2 == 0 ? 'x' : '\0';
      // Spaces before the mark are kept and those after it dropped: length 9 with the mark at 7
      // leaves 8 bytes.
      ASSERT_EQ(clip(field).size(), at + 1) << length << " " << at;
      ASSERT_FALSE(isBlank(field)) << length << " " << at;
    }
  }
}

TEST(FixedText, TrimDropsOnlyTheGivenBytesAtBothEnds) {
  EXPECT_EQ(trim("  ab c  "), "ab c");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trimAny("\t a\tb \r\n", " \t\r\n"), "a\tb");
  EXPECT_EQ(trimAny(" \t ", " \t"), "");
  EXPECT_EQ(trimAny("\ta ", " "), "\ta") << "a tab is no blank";
}

}  // namespace
}  // namespace quillet::base
