// Today's date and the time of day as standard date and standard time, read
// from a replaceable clock so that tests can fix the moment.
#pragma once

#include <cstdint>

#include "ui/standard_date.h"

namespace quillet::ui {

struct LocalMoment {
  CalendarDate date;
  TimeOfDay time;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time of day, with hundredths of a second.
  virtual LocalMoment now() const = 0;
};

// The operating system's local time.
const Clock& systemClock();

// A clock that always reads the same moment.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalMoment moment) : moment_(moment) {}
  LocalMoment now() const override { return moment_; }
  void set(LocalMoment moment) { moment_ = moment; }

 private:
  LocalMoment moment_;
};

// The clock the program reads: the system clock unless another is installed.
const Clock& programClock();

// Installs `clock` (nullptr = the system clock) and returns the one it
// replaces. The clock must outlive its installation.
const Clock* installProgramClock(const Clock* clock);

// Standard date of the clock's date (-1 outside 1801..2099).
std::int32_t TODAY(const Clock& clock);
std::int32_t TODAY();

// Standard time of the clock's time of day (0 at exactly midnight).
std::int32_t CLOCK(const Clock& clock);
std::int32_t CLOCK();

// The year of the program clock, for two-digit years.
int currentYear();

}  // namespace quillet::ui
