// The program's one clock: the local date and time of day, and a count of
// hundredths of a second for measuring time passed. Every layer reads it
// here: the page storage (reader-slot seed, transaction ids), the table layer
// (time limits of table locks and record holds), the pictures (TODAY and
// CLOCK) and both window runtimes. Installing another clock sets the time
// for all of them at once.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillet::clock {

// A date of the proleptic Gregorian calendar as plain numbers; the
// arithmetic goes through std::chrono's calendar types.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  friend constexpr bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// A part out of its range (a month 13, a day 0 or 40) makes a date that is
// not ok().
constexpr std::chrono::year_month_day toChrono(const CalendarDate& d) {
  const auto part = [](int value, int last) { return value >= 1 && value <= last ? static_cast<unsigned>(value) : 0u; };
  const int year = d.year >= -32767 && d.year <= 32767 ? d.year : -32768;
  return std::chrono::year{year} / std::chrono::month{part(d.month, 12)} / std::chrono::day{part(d.day, 31)};
}
constexpr CalendarDate fromChrono(const std::chrono::year_month_day& d) {
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  friend constexpr bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct LocalMoment {
  CalendarDate date;
  TimeOfDay time;
  friend constexpr bool operator==(const LocalMoment&, const LocalMoment&) = default;
};

inline constexpr std::int64_t kHundredthsPerDay = 24 * 60 * 60 * 100;

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time of day, with hundredths of a second.
  virtual LocalMoment now() const = 0;
  // Hundredths of a second that never decrease while the program runs. By
  // default the moment of now() counted from 1970-01-01 00:00.
  virtual std::int64_t hundredths() const;
  // Lets `hundredths` pass on a clock that does not run by itself (the
  // scripted runtime's timer ticks); a running clock ignores it.
  virtual void advance(std::int64_t hundredths);
};

// The operating system's clock: local time, and a monotonic count that
// setting the time of day or a change to summer time does not move.
Clock& systemClock();

// The clock the program reads: the system clock unless another is installed.
Clock& current();

// Installs `clock` (nullptr = the system clock) and returns the one it
// replaces. The clock must outlive its installation.
Clock* install(Clock* clock);

// The installed clock's readings.
LocalMoment now();
std::int64_t hundredths();
// The local date and time as seconds since 1970-01-01 00:00 local time.
std::int64_t calendarSeconds();

// Days from 1970-01-01 to `date` (negative before it), and back. A day or
// month past the end of its range counts on into the next month or year.
std::int64_t daysSince1970(const CalendarDate& date);
CalendarDate dateOfDay(std::int64_t days);

// The moment as hundredths since 1970-01-01 00:00, and back.
std::int64_t momentHundredths(const LocalMoment& moment);
LocalMoment momentOf(std::int64_t hundredths);

}  // namespace quillet::clock
