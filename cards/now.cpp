/*
 * Reads the date first, then the time, in two clock calls.
 */
#include "cards/now.h"

#include "clock/today.h"

namespace quillet::cards {

Stamp now() { return {clock::TODAY(), clock::CLOCK()}; }

}  // namespace quillet::cards
