// Fixed-length, blank-padded text fields holding UTF-8 bytes.
//
// Record fields and state strings have a fixed size in bytes. An assignment
// cuts the value to the field's size and pads it with blanks; a cut always
// falls on a character boundary so a field never ends inside a multi-byte
// sequence. "Clip" drops trailing blanks, "left" drops leading blanks.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillet::ui {

inline constexpr char kBlank = ' ';

// Length of the longest prefix of `text` that has at most `maxBytes` bytes and
// does not end inside a UTF-8 sequence. Bytes that do not form a valid
// sequence are treated as single characters, so any input yields a prefix.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// `text` cut to at most `maxBytes` bytes on a character boundary, unpadded.
inline std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  return text.substr(0, utf8PrefixLength(text, maxBytes));
}

// Copies `value` into `field`, cut on a character boundary and padded with
// blanks to the field's full size.
void assignFixed(std::span<char> field, std::string_view value);

// `value` cut and padded to exactly `size` bytes.
std::string fixedText(std::string_view value, std::size_t size);

// Fills `field` with blanks.
void blankFixed(std::span<char> field);

// `text` without trailing blanks.
std::string_view clip(std::string_view text);

// `text` without leading blanks.
std::string_view left(std::string_view text);

// True when every byte of `text` is a blank (an empty text is blank).
bool isBlank(std::string_view text);

inline std::string_view textOf(std::span<const char> field) {
  return std::string_view(field.data(), field.size());
}

// The program's character classes: for each byte value whether it is an
// upper-case letter, a lower-case letter, a digit or something else, and for
// letters the partner of the other case. The default pairs A-Z with a-z and
// marks 0-9 as digits; bytes of multi-byte UTF-8 sequences are never letters,
// so case changes keep sequences intact.
class CaseTable {
 public:
  enum class Class : unsigned char { Other, Upper, Lower, Digit };

  // A table that knows only A-Z, a-z and 0-9.
  static const CaseTable& standard();

  CaseTable();

  // Makes `upper` and `lower` a pair of partners.
  void setPair(unsigned char upper, unsigned char lower);

  Class classOf(unsigned char c) const { return classes_[c]; }
  char toUpper(char c) const;
  char toLower(char c) const;

 private:
  std::array<Class, 256> classes_;
  std::array<unsigned char, 256> partner_;
};

// Replaces every lower-case letter by its upper-case partner, in place.
void upperInPlace(std::span<char> text, const CaseTable& table = CaseTable::standard());
void lowerInPlace(std::span<char> text, const CaseTable& table = CaseTable::standard());

std::string upper(std::string_view text, const CaseTable& table = CaseTable::standard());

}  // namespace quillet::ui
