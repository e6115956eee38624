// Standard date and standard time: the signed 32-bit numbers in which card
// and change files store every date and time.
//
// Standard date: days since 28 December 1800, so 1801-01-01 is 4 and
// 2099-12-31 is 109211; 0 means no date. Standard time: hundredths of a
// second since midnight plus 1, so 00:00:00.00 is 1 and 23:59:59.99 is
// 8640000; 0 means no time. Conversions that fail give -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "clock/clock.h"

namespace quillet::clock {

inline constexpr std::int32_t kInvalidValue = -1;
inline constexpr std::int32_t kFirstStandardDate = 4;
inline constexpr std::int32_t kLastStandardDate = 109211;
inline constexpr std::int32_t kLastStandardTime = 8640000;
inline constexpr int kFirstYear = 1801;
inline constexpr int kLastYear = 2099;

// Days in the month of the Gregorian calendar, 0 for a month out of 1..12.
int daysInMonth(int year, int month);

// The standard date of a calendar date with a four-digit year, or -1 when the
// date is not a real date in 1801..2099.
std::int32_t standardDate(int year, int month, int day);
inline std::int32_t standardDate(CalendarDate d) { return standardDate(d.year, d.month, d.day); }

// The calendar date of a standard date in 4..109211; nothing for any other.
std::optional<CalendarDate> calendarDate(std::int32_t date);

// The standard time of a time of day, -1 when a part is out of range, and 0
// (no time) for exactly midnight.
std::int32_t standardTime(int hour, int minute, int second, int hundredths);
inline std::int32_t standardTime(TimeOfDay t) {
  return standardTime(t.hour, t.minute, t.second, t.hundredths);
}

// The time of day of a standard time in 1..8640000; 0:00:00.00 for any other.
TimeOfDay timeOfDay(std::int32_t time);

// A standard date with the month's name, "6 January 2025", which reads the
// same in every order of day and month; "" for no date.
std::string dateWithMonthName(std::int32_t date);

// A two-digit year placed in the window from 79 years before `currentYear`
// to 20 years after it.
int widenTwoDigitYear(int year, int currentYear);

}  // namespace quillet::clock
