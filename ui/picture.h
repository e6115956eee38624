// Display pictures: the format texts with which a control shows a stored
// value and reads the typed text back.
//
//   "sN"      text of N characters (bytes, cut on a UTF-8 boundary), N 1..255
//   "d1"      date mm/dd/yy of a standard date
//   "t1"      time hh:mm of a standard time
//   "P...P"   pattern: "#" a zero-filled digit, "<" a blank-filled digit,
//             anything else a literal; the two closing letters are not shown
//
// The letter's case is ignored and a leading "@" is allowed. A picture is
// parsed once into a `Picture`, a sequence of display positions that entry
// widgets also use for their length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/parsed_picture.h"

namespace quillet::ui {

// The picture described by `text`, or nothing for a form this program does
// not know.
std::optional<Picture> parsePicture(std::string_view text);

// The text a control shows for a number: a standard date ("d1"), a standard
// time ("t1") or a number laid out by a pattern. With a text picture the
// number's decimal text is shown.
std::string FORMAT(std::int64_t value, const Picture& picture);

// The text a control shows for a text value: its first `length` characters,
// blank-padded. With another picture the number the text begins with is shown.
std::string FORMAT(std::string_view value, const Picture& picture);

// The number typed as `text`: the standard date or time (0 when empty, -1
// when not valid), or the digits of a pattern. Two-digit years are placed
// around `currentYear`. With a text picture the number the text begins with.
std::int64_t DEFORMAT(std::string_view text, const Picture& picture, int currentYear);

// As above with the year of the program clock.
std::int64_t DEFORMAT(std::string_view text, const Picture& picture);

}  // namespace quillet::ui
