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

std::int64_t daysSince1970(const CalendarDate& date) {
  using namespace std::chrono;
  // Months and days out of their range count on from the year's first month
  // and the month's first day, as the moment arithmetic expects.
  const year_month month = year{date.year} / January + months{date.month - 1};
  return sys_days(month / 1).time_since_epoch().count() + (date.day - 1);
}

CalendarDate dateOfDay(std::int64_t days) {
  return fromChrono(std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days))));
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
