/*
 * Checks the helpers for text in fields of fixed size: cutting and padding, trimming, the test for
 * blank and the change of case. Sizes count bytes, while cuts keep UTF-8 characters whole.
 */
#include "ui/fixed_text.h"

#include <gtest/gtest.h>

#include <array>

namespace quillet::ui {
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
    // The largest size is 8, so field[c.size] lies inside the 16 bytes and still holds its x
    // unless the helper wrote too far.
    std::array<char, 16> field;
    field.fill('x');
    assignFixed(std::span(field).first(c.size), c.value);
    EXPECT_EQ(std::string_view(field.data(), c.size), c.expected);
    EXPECT_EQ(field[c.size], 'x') << "wrote past the field";
  }
}

TEST(FixedText, AssignFromTheFieldItself) {
  std::string field = "   Smith  ";
  // left gives a view into field itself, so source and target overlap. The 7 bytes from the S on
  // move to the front, and 3 blanks fill up the 10.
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
  // The length is given because the view would otherwise stop at the zero byte and be empty, hence
  // blank.
  EXPECT_FALSE(isBlank(std::string_view("\0  ", 3)));
}

TEST(FixedText, UpperCasingFollowsTheCaseTable) {
  EXPECT_EQ(upper("smith, John 42 m\xC3\xBCller"), "SMITH, JOHN 42 M\xC3\xBCLLER");
  std::string text = "aZ\xE9";
  // A new table already pairs the ASCII letters, as a becomes A below; only the pair C9 and E9 is
  // added.
  CaseTable latin;
  latin.setPair(0xC9, 0xE9);
  upperInPlace(text, latin);
  EXPECT_EQ(text, "AZ\xC9");
  lowerInPlace(text, latin);
  EXPECT_EQ(text, "az\xE9");
  EXPECT_EQ(CaseTable::standard().classOf('7'), CaseTable::Class::Digit);
  EXPECT_EQ(CaseTable::standard().classOf(0xE9), CaseTable::Class::Other);
}

}  // namespace
}  // namespace quillet::ui
