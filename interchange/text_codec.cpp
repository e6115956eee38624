/*
 * Undoes the byte-level encodings of card text. Decoding quoted-printable yields bytes still in
 * the text's own character set, so it has to run before `windows1252ToUtf8` or a UTF-8 check.
 * `withoutBom` returns a view into the caller's text, which must outlive it; the two decoders
 * build new strings.
 */
#include "interchange/text_codec.h"

#include <array>
#include <cstdint>

#include "base/fixed_text.h"
#include "base/utf8.h"

namespace quillet::interchange {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; the five unassigned bytes
// map to the C1 control of the same value, as ISO 8859-1 has them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view withoutBom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  return text.starts_with(kBom) ? text.substr(kBom.size()) : text;
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  // Bytes from 0x80 up take two or three bytes in UTF-8; text with many of them only costs a
  // reallocation.
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    // Plain `char` may be signed; the range test and the table index need 0..255.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0)
      base::appendUtf8(out, kHighControls[c - 0x80]);
    else
      base::appendUtf8(out, c);
  }
  return out;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "=41" gives 4 * 16 + 1 = 65, the letter "A".
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  return base::trimAny(text, " \t\r\n");
}

}  // namespace quillet::interchange
