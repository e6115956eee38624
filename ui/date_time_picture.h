// The date picture "d1" (mm/dd/yy) and the time picture "t1" (hh:mm).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/parsed_picture.h"

namespace quillet::ui {

Picture datePicture();
Picture timePicture();

// The text of a standard date; a value that is no valid date shows blank
// digits and keeps the slashes.
std::string formatDate(std::int32_t date, const Picture& picture);

// The text of a standard time; 0 and values out of range show as 0:00.
std::string formatTime(std::int32_t time, const Picture& picture);

// The standard date typed as `text` in the picture's order (month, day,
// year; a year of two digits or four): 0 when month, day and year are all
// 0, -1 when they make no real date (month 15, 31 April).
std::int32_t deformatDate(std::string_view text, const Picture& picture, int currentYear);

// The standard time typed as `text`: 0 for 0:00, -1 out of range.
std::int32_t deformatTime(std::string_view text, const Picture& picture);

}  // namespace quillet::ui
