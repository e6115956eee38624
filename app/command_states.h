// The command buttons and menu items that are enabled and disabled
// together while cards are edited, and while no card file is open.
#pragma once

namespace quillet::app {

// SaveButton and SaveCardItem: on while a card is being edited.
void SetSaveCommands(bool enabled);
// NewButton, DuplicateButton, NewCardItem and DuplicateCardItem: off while a
// new card is pending.
void SetNewCardCommands(bool enabled);
// UndoButton and UndoItem: on while UndoList has entries.
void SetUndoCommands(bool enabled);
// Everything that works on the open card file (the Card menu, the command
// buttons, the file commands but New and Open, Print): off while
// no card file is open. Turned on, Save and Undo keep their own rules and
// stay off until an edit or an operation turns them on.
void SetCardFileCommands(bool fileOpen);

}  // namespace quillet::app
