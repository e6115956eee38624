/*
 * Steps a hand-set moment by converting it to hundredths, adding, and converting back.
 */
#include "clock/manual_clock.h"

namespace quillet::clock {

void ManualClock::advance(std::int64_t hundredths) {
  moment_ = momentOf(momentHundredths(moment_) + hundredths);
}

}  // namespace quillet::clock
