// UTF-8 bytes: validating, cutting on a character boundary, encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::base {

// Length of the longest prefix of `text` that has at most `maxBytes` bytes and
// does not end inside a UTF-8 sequence. Bytes that do not form a valid
// sequence are treated as single characters, so any input yields a prefix.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// `text` cut to at most `maxBytes` bytes on a character boundary, unpadded.
inline std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  return text.substr(0, utf8PrefixLength(text, maxBytes));
}

// The offset of the first byte that does not start a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF are
// ill-formed), or nothing when the whole text is UTF-8.
std::optional<std::size_t> invalidUtf8At(std::string_view text);
inline bool isValidUtf8(std::string_view text) { return !invalidUtf8At(text); }

// Appends code point `c` (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace quillet::base
