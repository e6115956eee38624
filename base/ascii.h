// ASCII case: A-Z and a-z only. Every other byte, those of multi-byte UTF-8
// sequences among them, stays as it is, so a case change keeps UTF-8 intact.
// Keywords, property names and file names use this; the user's texts use the
// table layer's case table or the locale's folding.
#pragma once

#include <string>
#include <string_view>

namespace quillet::base {

constexpr bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr char asciiUpper(char c) { return isAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);

// True when `a` and `b` differ at most in the case of ASCII letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quillet::base
