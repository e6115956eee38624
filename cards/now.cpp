#include "cards/now.h"

#include "ui/program_clock.h"

namespace quillet::cards {

Stamp now() { return {ui::TODAY(), ui::CLOCK()}; }

}  // namespace quillet::cards
