// The undo stack: new cards, saves and deletions, recorded as they are made
// (UndoCommand takes them back, newest first). Entries name record positions
// of the card file loaded when they were made, so a load empties the stack.
#pragma once

#include <cstdint>

#include "app/list_entries.h"

namespace quillet::app {

// An entry for operation `op` on the card shown now: its list text and kind.
UndoEntry UndoEntryForShownCard(std::uint8_t op);

// Appends `entry` to UndoList and enables Undo.
void PushUndo(const UndoEntry& entry);

// Before a card file is (re)loaded: the undo stack is emptied and Undo
// disabled, and a pending new card is forgotten (its placeholder belongs to
// the file that goes; the load purges it), so nothing can rewrite a record
// of another file.
void ForgetEditsOfLoadedFile();

// A pending new card at `position` was discarded by a command (Delete, or
// a Save that would list it nowhere): its New is taken back already, so its
// entry goes, or the next Undo would take back nothing.
void ForgetUndoOfNewCard(std::int32_t position);

}  // namespace quillet::app
