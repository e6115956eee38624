/*
 * Checks that changing and ignoring case affects ASCII letters alone, so the bytes of UTF-8
 * sequences survive.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace quillet::base {
namespace {

TEST(Ascii, CaseChangesOnlyTouchAToZAndKeepUtf8Intact) {
  EXPECT_EQ(upperAscii("smith, John 42 m\xC3\xBCller [@`{]"), "SMITH, JOHN 42 M\xC3\xBCLLER [@`{]");
  EXPECT_EQ(lowerAscii("QUOTED-Printable \xC3\x9C"), "quoted-printable \xC3\x9C");
  for (int c = 0; c < 256; ++c) {
    // Where char is signed, 128 to 255 turn negative here, so the helpers must cope with negative
    // values.
    const char ch = static_cast<char>(c);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) EXPECT_TRUE(asciiUpper(ch) == ch && asciiLower(ch) == ch) << c;
  }
}

TEST(Ascii, EqualsIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // "[" and "{" (0x5B, 0x7B) differ by 0x20 just as "A" and "a" do; a comparison that merely
  // ignores that bit would call them equal.
  const Case cases[] = {
      {"", "", true},           {"Card", "cARD", true},  {"card", "cards", false},
      {"[", "{", false},        {"@", "`", false},       {"\xC3\xBC", "\xC3\x9C", false},
      {"WINDOWS", "Windows", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace quillet::base
