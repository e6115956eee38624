// Unicode case rules on UTF-8 text: a search that ignores case by full case
// folding ("ZOË" finds "Zoë", "STRASSE" finds "Straße") with the match given
// in the searched text's own bytes, upper case by the user's locale, and cuts
// that keep user-perceived characters whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::locale {

struct ByteSpan {
  std::size_t start;   // first byte in the searched text
  std::size_t length;  // bytes, whole characters
};

// A search ignoring case for one needle, folded once for the many texts
// it is looked for in (every field of every card of a find).
class CaseFoldSearch {
 public:
  explicit CaseFoldSearch(std::string_view needle);
  // As findIgnoringCase(text, needle).
  std::optional<ByteSpan> in(std::string_view text) const;

 private:
  std::u32string folded_;    // the needle's full case folding
  bool asciiOnly_ = false;   // every folded code point is ASCII
  std::string asciiFolded_;  // then the folding in bytes
};

// The first place in `text` whose case folding holds the folding of
// `needle`, widened to the characters it touches ("s" in "Straße" at the ß
// marks the ß). None when `needle` is empty or not found. Bytes that are no
// UTF-8 stand for themselves.
std::optional<ByteSpan> findIgnoringCase(std::string_view text, std::string_view needle);

// `text` in upper case by the rules of the user's locale (LC_CTYPE):
// "Müller" -> "MÜLLER", "straße" -> "STRASSE".
std::string upperCase(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary as a reader sees it: an accent typed as its own code
// point stays with its letter.
std::size_t characterPrefixLength(std::string_view text, std::size_t maxBytes);

}  // namespace quillet::locale
