/*
 * Each call reads the clock afresh, so a TODAY and a CLOCK taken around midnight can belong to
 * different days.
 */
#include "clock/today.h"

namespace quillet::clock {

std::int32_t TODAY(const Clock& clock) { return standardDate(clock.now().date); }
std::int32_t TODAY() { return TODAY(current()); }

std::int32_t CLOCK(const Clock& clock) { return standardTime(clock.now().time); }
std::int32_t CLOCK() { return CLOCK(current()); }

int currentYear() { return current().now().date.year; }

}  // namespace quillet::clock
