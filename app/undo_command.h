// The Undo command: takes back the newest entry of the undo stack (a new
// card, a save, a deletion or a merge) and shows the card it began on.
#pragma once

namespace quillet::app {

// UndoItem or UndoButton, accepted.
void UndoCommand();

}  // namespace quillet::app
