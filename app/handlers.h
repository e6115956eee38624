// The application's handlers and procedures that the dispatch table and the
// start-up call, grouped by the part of the program they belong to.
#pragma once

#include "app/card_file_commands.h"
#include "app/card_list.h"

namespace quillet::app {

// Card editing and undo.
void NewCard();
void DuplicateCard();
void DeleteCard();
void SaveCardCommand();    // the Save command; SaveCard is its inner procedure
void UndoCommand();
void CardEditingStarts();  // a card field got the focus
void ContentsProposal();   // ContentsBox got the focus, after CardEditingStarts
void SaveCard();           // saves the shown card when it changed, then reselects its row
void DiscardPendingNewCard();  // drops the placeholder of a new card not yet saved

// Find.
void FindCommand();
void MarkFindText();       // marks the search text in the card form

// Change export and import.
void ImportChanges();
void ExportChanges();
void LastExportDialog();

// Phone lines.
void PhoneBoxGotFocus();
void PhoneBoxAccepted();
void PhoneBoxPreAlert();

}  // namespace quillet::app
