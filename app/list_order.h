// The order of the card list: list texts by the user's collation, and the
// letter bar's letters placed in that same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::app {

// Bytes of a list text the in-memory lists hold: a whole list key.
inline constexpr std::size_t kListTextSize = 50;

bool ListTextBefore(std::string_view a, std::string_view b);

template <std::size_t N>
bool ListTextLess(const char (&a)[N], const char (&b)[N]) {
  return ListTextBefore(std::string_view(a, N), std::string_view(b, N));
}

// A key for sorting many list texts: keys compare as bytes in the order
// ListTextBefore gives their texts.
std::string ListTextKey(std::string_view text);

template <std::size_t N>
std::string ListTextKeyOf(const char (&text)[N]) {
  return ListTextKey(std::string_view(text, N));
}

// The letter (1 = A ... 26 = Z) a list text falls under: the last letter it
// sorts at or after, letters alone compared (Å is under A in the root and
// German orders, after Z in Swedish); 0 for a text before A.
std::int32_t LetterOfText(std::string_view text);

// The text sorts at or after letter `letter` (1 = A), letters alone compared.
bool AtOrAfterLetter(std::string_view text, std::int32_t letter);

}  // namespace quillet::app
