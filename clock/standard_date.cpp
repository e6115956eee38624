/*
 * Converts calendar dates and times of day to and from 32-bit counts, with range checks on both
 * sides. Dates go through std::chrono day counts measured from one fixed day, times through plain
 * arithmetic on hundredths. Failed conversions to a number give kInvalidValue, while those back
 * give an empty result or zeros.
 */
#include "clock/standard_date.h"

#include <chrono>

namespace quillet::clock {
namespace {

// Standard date 0: 28 December 1800.
constexpr std::chrono::sys_days kDayZero{std::chrono::year{1800} / std::chrono::December / 28};

constexpr std::int32_t kHour = 360000;
constexpr std::int32_t kMinute = 6000;
constexpr std::int32_t kSecond = 100;

}  // namespace

int daysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const std::chrono::year_month_day_last end{std::chrono::year{year}, std::chrono::month_day_last{std::chrono::month(static_cast<unsigned>(month))}};
  return static_cast<int>(static_cast<unsigned>(end.day()));
}

std::int32_t standardDate(int year, int month, int day) {
  const std::chrono::year_month_day date = toChrono({year, month, day});
  // ok() has to be tested before the day count is taken: sys_days would turn 30 February into a
  // day early in March.
  if (year < kFirstYear || year > kLastYear || !date.ok()) return kInvalidValue;
  return static_cast<std::int32_t>((std::chrono::sys_days(date) - kDayZero).count());
}

std::optional<CalendarDate> calendarDate(std::int32_t date) {
  if (date < kFirstStandardDate || date > kLastStandardDate) return std::nullopt;
  return fromChrono(std::chrono::year_month_day(kDayZero + std::chrono::days(date)));
}

std::int32_t standardTime(int hour, int minute, int second, int hundredths) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredths < 0 || hundredths > 99)
    return kInvalidValue;
  // Midnight gives 0 rather than 1, and timeOfDay(0) still reads as 0:00:00.00, so the round trip
  // holds.
  if (hour == 0 && minute == 0 && second == 0 && hundredths == 0) return 0;
  return hour * kHour + minute * kMinute + second * kSecond + hundredths + 1;
}

TimeOfDay timeOfDay(std::int32_t time) {
  if (time < 1 || time > kLastStandardTime) return {};
  // Takes off the 1 that standardTime adds: 4529679 becomes 4529678, which splits into
  // 12:34:56.78.
  const std::int32_t t = time - 1;
  return {t / kHour, t % kHour / kMinute, t % kMinute / kSecond, t % kSecond};
}

int widenTwoDigitYear(int year, int currentYear) {
  const int century = currentYear - currentYear % 100;
  const int inCentury = currentYear % 100;
  // Starts in the current century, then moves by one if that falls outside the window. In 2025, 45
  // stays 2045 but 46 becomes 1946; in 2085, 5 becomes 2105 and 6 stays 2006.
  int full = century + year;
  if (year - inCentury > 20) full -= 100;
  if (inCentury - year >= 80) full += 100;
  return full;
}

std::string dateWithMonthName(std::int32_t date) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  const std::optional<CalendarDate> d = calendarDate(date);
  if (!d) return {};
  return std::to_string(d->day) + " " + kMonths[d->month - 1] + " " + std::to_string(d->year);
}

}  // namespace quillet::clock
