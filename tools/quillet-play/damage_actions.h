// Actions that damage a file on disk as a failing disk or a careless copy
// would: cut it short, flip bytes inside it, zero a stretch of it.
#pragma once

#include <map>
#include <string>

#include "tools/quillet-play/player.h"

namespace quillet::play {

void AddDamageActions(std::map<std::string, ActionSpec>& table);

}  // namespace quillet::play
