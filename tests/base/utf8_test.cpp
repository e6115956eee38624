/*
 * Covers validation, encoding and cutting of UTF-8. The validator gives the offset of the first
 * bad sequence, the encoder's output is fed back to it, and prefixes are measured at successive
 * byte limits.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet::base {
namespace {

TEST(Utf8, FindsTheFirstIllFormedSequence) {
  struct Case {
    std::string_view text;
    // The offset is where the bad sequence starts, not where the fault shows: a lead at 1 followed
    // by "x" at 2 gives 1. No value means the text is valid.
    std::optional<std::size_t> bad;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"plain", std::nullopt},
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},
      {"\xF4\x8F\xBF\xBF", std::nullopt},  // U+10FFFF, the last code point
      {"ab\x80", 2},                       // a continuation without a lead
      {"a\xC3", 1},                        // cut short
      {"a\xC3x", 1},                       // lead without its continuation
      {"\xC0\xAF", 0},                     // overlong "/"
      {"\xE0\x80\xAF", 0},                 // overlong in three bytes
      {"x\xED\xA0\x80", 1},                // a surrogate
      {"\xF4\x90\x80\x80", 0},             // past U+10FFFF
      {"ok\xFF", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(invalidUtf8At(c.text), c.bad) << c.text;
    EXPECT_EQ(isValidUtf8(c.text), !c.bad) << c.text;
  }
}

TEST(Utf8, EncodesEveryLengthAndTheEncodingValidates) {
  struct Case {
    char32_t code;
    std::string_view bytes;
  };
  const Case cases[] = {{U'A', "A"},
                        {0xFC, "\xC3\xBC"},
                        {0x20AC, "\xE2\x82\xAC"},
                        {0x1F600, "\xF0\x9F\x98\x80"},
                        {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const Case& c : cases) {
    // Starting with a character already there shows that the encoder appends instead of replacing.
    std::string out = "<";
    appendUtf8(out, c.code);
    EXPECT_EQ(out.substr(1), c.bytes) << static_cast<std::uint32_t>(c.code);
    EXPECT_TRUE(isValidUtf8(out));
  }
}

TEST(Utf8, PrefixNeverEndsInsideASequence) {
  const std::string_view text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 + 2 + 3 + 4 bytes
  // Indexed by the byte limit: 4 and 5 still give 3, because the three-byte character ends at 6. A
  // limit of 11 is past the text and gives its full 10.
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (std::size_t max = 0; max < std::size(expected); ++max)
    EXPECT_EQ(utf8PrefixLength(text, max), expected[max]) << max;
  EXPECT_EQ(utf8Prefix(text, 5), "a\xC3\xBC");
}

}  // namespace
}  // namespace quillet::base
