// The command buttons and menu items that are enabled and disabled
// together while cards are edited.
#pragma once

namespace quillet::app {

// SaveButton and SaveCardItem: on while a card is being edited.
void SetSaveCommands(bool enabled);
// NewButton, DuplicateButton, NewCardItem and DuplicateCardItem: off while a
// new card is pending.
void SetNewCardCommands(bool enabled);
// UndoButton and UndoItem: on while UndoList has entries.
void SetUndoCommands(bool enabled);

}  // namespace quillet::app
