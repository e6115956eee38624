// The command buttons and menu items that are enabled and disabled
// together while cards are edited, and while no card file is open.
#pragma once

namespace quillet::app {

// SaveButton and SaveCardItem: on while a card is being edited.
void SetSaveCommands(bool enabled);
// NewButton, DuplicateButton, NewCardItem and DuplicateCardItem: off while a
// new card is pending. Both stay off for a card file open for reading only.
void SetNewCardCommands(bool enabled);
// True for a command that writes while the card file is open for reading
// only: its event (a key's, a posted one) does nothing.
bool RefusedForReadingOnly(int control);
// UndoButton and UndoItem: on while UndoList has entries.
void SetUndoCommands(bool enabled);
// Everything that works on the open card file (the Card menu, the command
// buttons, the file commands but New and Open, Print): off while
// no card file is open. The commands that write to it (new card, duplicate,
// delete, save, undo, the change exchange, the last export date, the
// address book import) stay off too while it is open for reading only.
// Turned on, Save and Undo keep their own rules and stay off until an edit
// or an operation turns them on.
void SetCardFileCommands(bool fileOpen);

}  // namespace quillet::app
