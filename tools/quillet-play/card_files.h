// Actions that prepare and inspect card files for a scenario, through the
// table layer as the program uses it: a new card file, cards added as a
// save adds them, record numbers drawn, every record on disk listed.
#pragma once

#include <map>
#include <string>

#include "tools/quillet-play/player.h"

namespace quillet::play {

void AddCardFileActions(std::map<std::string, ActionSpec>& table);

}  // namespace quillet::play
