// Edits typed into the card form and not saved yet, and the question a
// command asks before it replaces the shown card: "Save changes to this
// card?" with Yes, No and Cancel.
//
// Unsaved changes are what the user typed: a field was entered since the
// card was shown and the form's fields differ from the card as it was shown
// by more than the program's own changes (the contents proposal of an empty
// contents box, the tidying of the phone text on entering the box). A click on another row saves as before, and
// Delete and Duplicate keep their own rules; the commands that replace the
// card in the form ask first, those with a file or find dialog once it was
// confirmed.
#pragma once

#include <cstdint>

namespace quillet::app {

// True when the form holds changes typed by the user.
bool HasUnsavedChanges();

// Asks about unsaved changes, when there are any. Yes saves as the Save
// command does; No drops the edits (the form shows the card as stored);
// Cancel keeps them. True when the command may go on: nothing to ask, the
// card was saved, or its edits dropped. False on Cancel and after a save
// that was refused or failed: the form keeps the edits.
bool AskToSaveChanges();

// Before the tab just chosen on the sheet is shown. On Cancel the sheet
// shows the card's tab again; after Yes the chosen tab is selected again
// (the save may have moved the tabs).
bool AskToSaveChangesBeforeTabChange();

// Before the letter just chosen on the letter bar is shown; `shownLetter`
// is the letter of the shown card's row, which the bar shows again on
// Cancel. After Yes the chosen letter stands again.
bool AskToSaveChangesBeforeLetter(std::int32_t shownLetter);

// Undo with unsaved changes: Yes saves the card and ends the command, as
// that save is now the newest step (undoing it would drop what was just
// saved); No drops the edits and the undo goes on. True when it goes on.
bool AskToSaveChangesBeforeUndo();

}  // namespace quillet::app
