// Today's date and the time of day as standard date and standard time, read
// from the program clock (clock/clock.h), which tests may replace.
#pragma once

#include <cstdint>

#include "clock/clock.h"
#include "clock/standard_date.h"

namespace quillet::clock {

// Standard date of the clock's date (-1 outside 1801..2099).
std::int32_t TODAY(const Clock& clock);
std::int32_t TODAY();

// Standard time of the clock's time of day (0 at exactly midnight).
std::int32_t CLOCK(const Clock& clock);
std::int32_t CLOCK();

// The year of the program clock, for two-digit years.
int currentYear();

}  // namespace quillet::clock
