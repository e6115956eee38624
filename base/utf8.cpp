/*
 * Finds sequence boundaries, checks and writes UTF-8. Cutting is lenient and judges by lead and
 * continuation bytes alone, while validation decodes each sequence and checks its value.
 */
#include "base/utf8.h"

namespace quillet::base {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes a sequence takes when it starts with lead byte `c`; 1 for anything
// that cannot start a multi-byte sequence.
std::size_t sequenceLength(unsigned char c) {
  // 0xC0 and 0xC1 could only start overlong forms and bytes from 0xF5 only values past U+10FFFF,
  // so they count as single bytes.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  // The size check above keeps this index inside the text.
  if (!isContinuation(static_cast<unsigned char>(text[maxBytes]))) return maxBytes;
  // The cut would split a sequence only when a lead byte within the last three
  // bytes announces a sequence that reaches past the cut.
  for (std::size_t back = 1; back <= 3 && back <= maxBytes; ++back) {
    // For "a€" (61 E2 82 AC) cut at 3, one step back is a continuation and two back is E2, whose
    // length 3 exceeds 2, so the prefix ends at 1. `back <= maxBytes` keeps this from going below
    // zero.
    const std::size_t start = maxBytes - back;
    const auto c = static_cast<unsigned char>(text[start]);
    if (isContinuation(c)) continue;
    return sequenceLength(c) > back ? start : maxBytes;
  }
  return maxBytes;
}

std::optional<std::size_t> invalidUtf8At(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t value = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
      // `least` is the smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80,
      // and is refused as overlong.
      length = 2, value = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, value = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, value = c & 0x07, least = 0x10000;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is reported at its lead byte, and the loop below
    // stays in range.
    if (i + length > n) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if (!isContinuation(s[i + k])) return i;
      value = value << 6 | (s[i + k] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return i;
    i += length;
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four, six and six bits: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace quillet::base
