/*
 * Gives the program its time through a replaceable clock and converts between calendar moments and
 * hundredths of a second counted from 1970. The free functions ask current(), which prefers the
 * installed clock to the system one. Both conversions go through a day number, and no time zone is
 * applied.
 */
#include "clock/clock.h"

namespace quillet::clock {

namespace {

// Not owned: an installed clock must outlive its use here.
Clock* installed = nullptr;

// Floor division, so that days before 1970 map to the right date.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::int64_t Clock::hundredths() const { return momentHundredths(now()); }

void Clock::advance(std::int64_t) {}

Clock& current() { return installed ? *installed : systemClock(); }

// Returns the clock replaced, so a caller can put it back; null brings back the system clock.
Clock* install(Clock* clock) {
  Clock* previous = installed;
  installed = clock;
  return previous;
}

LocalMoment now() { return current().now(); }
std::int64_t hundredths() { return current().hundredths(); }
std::int64_t calendarSeconds() { return momentHundredths(now()) / 100; }

// The proleptic Gregorian calendar counted in 400-year eras of 146097 days,
// each year starting on 1 March so that the leap day ends it.
std::int64_t daysSince1970(const CalendarDate& date) {
  // January and February count to the year before: 29 February 2024 has y = 2023.
  const std::int64_t y = date.year - (date.month <= 2);
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t monthFromMarch = (date.month + 9) % 12;
  // (153 * m + 2) / 5 is the number of days before month m, counted from March: 0, 31 for April,
  // 61 for May.
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the day number of 1 January 1970 in this count: 4 eras of 146097 days plus day
  // 135080.
  return era * 146097 + dayOfEra - 719468;
}

CalendarDate dateOfDay(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365; the last term keeps the era's final day,
  // 146096, in year 399.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
  return {year, month, day};
}

std::int64_t momentHundredths(const LocalMoment& m) {
  const TimeOfDay& t = m.time;
  return daysSince1970(m.date) * kHundredthsPerDay +
         ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t{100} + t.hundredths;
}

LocalMoment momentOf(std::int64_t hundredths) {
  // Rounding down keeps `rest` from going negative: -1 becomes day -1 at 23:59:59.99.
  const std::int64_t days = floorDiv(hundredths, kHundredthsPerDay);
  std::int64_t rest = hundredths - days * kHundredthsPerDay;
  TimeOfDay t;
  t.hundredths = static_cast<int>(rest % 100);
  rest /= 100;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  return {dateOfDay(days), t};
}

}  // namespace quillet::clock
