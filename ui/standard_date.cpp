/*
 * Converts between calendar dates and day numbers, and between times of day and counts of
 * hundredths of a second. standardDate and standardTime check their input and return kInvalidValue
 * for an unreal date or time. calendarDate finds its result by calling standardDate, so a change
 * to the day count carries over to both directions.
 */
#include "ui/standard_date.h"

namespace quillet::ui {
namespace {

// Days before each month in a common year.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::int32_t kHour = 360000;
constexpr std::int32_t kMinute = 6000;
constexpr std::int32_t kSecond = 100;

}  // namespace

// Holds only for the years handled here, where 1900 is the one century year without a leap day.
bool isLeapYear(int year) { return year % 4 == 0 && year != 1900; }

int daysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthLength[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

std::int32_t standardDate(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month))
    return kInvalidValue;
  // Counted from 1801, the leap day closes each group of four years, so the truncated division
  // gives 365, 730, 1095 and 1461 days. The 3 makes 1 January 1801 day 4; the next line takes off
  // the leap day that 1900 did not have.
  std::int32_t n = 1461 * (year - kFirstYear) / 4 + kDaysBefore[month - 1] + day + 3;
  if (year > 1900) n -= 1;
  if (month > 2 && isLeapYear(year)) n += 1;
  return n;
}

std::optional<CalendarDate> calendarDate(std::int32_t date) {
  if (date < kFirstStandardDate || date > kLastStandardDate) return std::nullopt;
  // Estimate the year from the mean year length, then settle it exactly.
  int year = kFirstYear + static_cast<int>((date - kFirstStandardDate) * 4LL / 1461);
  while (year > kFirstYear && standardDate(year, 1, 1) > date) --year;
  while (year < kLastYear && standardDate(year + 1, 1, 1) <= date) ++year;
  int month = 12;
  while (standardDate(year, month, 1) > date) --month;
  return CalendarDate{year, month, date - standardDate(year, month, 1) + 1};
}

std::int32_t standardTime(int hour, int minute, int second, int hundredths) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredths < 0 || hundredths > 99)
    return kInvalidValue;
  if (hour == 0 && minute == 0 && second == 0 && hundredths == 0) return 0;
  // 13:30 gives 4680000 + 180000 + 1 = 4860001; timeOfDay takes the 1 off before dividing.
  return hour * kHour + minute * kMinute + second * kSecond + hundredths + 1;
}

TimeOfDay timeOfDay(std::int32_t time) {
  if (time < 1 || time > kLastStandardTime) return {};
  const std::int32_t t = time - 1;
  return {t / kHour, t % kHour / kMinute, t % kMinute / kSecond, t % kSecond};
}

int widenTwoDigitYear(int year, int currentYear) {
  const int century = currentYear - currentYear % 100;
  const int inCentury = currentYear % 100;
  int full = century + year;
  // The window reaches 20 years ahead: in 2026, 46 becomes 2046 but 47 becomes 1947.
  if (year - inCentury > 20) full -= 100;
  // Applies only in the last twenty years of a century: in 2085, 5 becomes 2105.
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

}  // namespace quillet::ui
