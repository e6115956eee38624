// Find: every live card whose record contains a text, listed on a result
// tab of its own.
#pragma once

namespace quillet::app {

// FindItem or FindButton, accepted.
void FindCommand();

}  // namespace quillet::app
