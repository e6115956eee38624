// Today and the time of day on the program clock, as a created or changed
// stamp.
#pragma once

#include "cards/records.h"

namespace quillet::cards {

Stamp now();

}  // namespace quillet::cards
