// Fixed-length, blank-padded text fields holding UTF-8 bytes.
//
// Record fields and state strings have a fixed size in bytes. An assignment
// cuts the value to the field's size and pads it with blanks; a cut always
// falls on a character boundary so a field never ends inside a multi-byte
// sequence. "Clip" drops trailing blanks, "left" drops leading blanks, "trim"
// drops both.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillet::base {

inline constexpr char kBlank = ' ';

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

// `text` without leading and trailing blanks.
inline std::string_view trim(std::string_view text) { return clip(left(text)); }

// `text` without leading and trailing bytes of `set` (" \t" for a line of a
// text file, say).
std::string_view trimAny(std::string_view text, std::string_view set);

// True when every byte of `text` is a blank (an empty text is blank).
bool isBlank(std::string_view text);

inline std::string_view textOf(std::span<const char> field) {
  return std::string_view(field.data(), field.size());
}

}  // namespace quillet::base
