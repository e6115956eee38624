// Today's date and the time of day as standard date and standard time, read
// from the program clock (clock/clock.h), which tests may replace.
#pragma once

#include <cstdint>

#include "clock/clock.h"
#include "clock/manual_clock.h"
#include "ui/standard_date.h"

namespace quillet::ui {

using LocalMoment = clock::LocalMoment;
using Clock = clock::Clock;
// A clock that reads the moment it was set to until it is set again.
using FixedClock = clock::ManualClock;

// The operating system's local time.
const Clock& systemClock();

// The clock the program reads: the system clock unless another is installed.
const Clock& programClock();

// Installs `clock` (nullptr = the system clock) as the program clock of
// every layer and returns the one it replaces. The clock must outlive its
// installation.
Clock* installProgramClock(Clock* clock);

// Standard date of the clock's date (-1 outside 1801..2099).
std::int32_t TODAY(const Clock& clock);
std::int32_t TODAY();

// Standard time of the clock's time of day (0 at exactly midnight).
std::int32_t CLOCK(const Clock& clock);
std::int32_t CLOCK();

// The year of the program clock, for two-digit years.
int currentYear();

}  // namespace quillet::ui
