/*
 * Thin forwarding layer over the clock module: the argument-free calls look up the installed clock
 * each time, so replacing it changes date, time and current year together.
 */
#include "ui/program_clock.h"

namespace quillet::ui {

const Clock& systemClock() { return clock::systemClock(); }

const Clock& programClock() { return clock::current(); }

Clock* installProgramClock(Clock* clock) { return clock::install(clock); }

std::int32_t TODAY(const Clock& clock) { return standardDate(clock.now().date); }
std::int32_t TODAY() { return TODAY(programClock()); }

std::int32_t CLOCK(const Clock& clock) { return standardTime(clock.now().time); }
std::int32_t CLOCK() { return CLOCK(programClock()); }

int currentYear() { return programClock().now().date.year; }

}  // namespace quillet::ui
