// The Undo command: takes back the newest entry of the undo stack (a new
// card, a save or a deletion) and shows the card it began on.
#pragma once

namespace quillet::app {

// UndoItem or UndoButton, accepted.
void UndoCommand();

}  // namespace quillet::app
