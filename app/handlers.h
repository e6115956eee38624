// The application's handlers and procedures that the dispatch table and the
// start-up call, grouped by the part of the program they belong to.
#pragma once

namespace quillet::app {

// Card list and index tabs.
void TabChanged();         // TabSheet, new selection
void ShowAll();            // ShowAllButton, accepted
void LetterChosen();       // LetterBar, accepted
void ListNewSelection();   // CardListBox, new selection
void ListAlertKey();       // CardListBox, alert key

// Card editing and undo.
void NewCard();
void DuplicateCard();
void DeleteCard();
void SaveCardCommand();    // the Save command; SaveCard is its inner procedure
void UndoCommand();
void CardEditingStarts();  // a card field got the focus
void ContentsProposal();   // ContentsBox got the focus, after CardEditingStarts

// Find.
void FindCommand();

// Card-file commands and profile.
void LoadCardFile();
void CloseCardFile();      // at shut-down, no check
void NewCardFile();
void OpenCardFile();
void SaveCardFileAs();

// Change export and import.
void ImportChanges();
void ExportChanges();
void LastExportDialog();

// Phone lines.
void PhoneBoxGotFocus();
void PhoneBoxAccepted();
void PhoneBoxPreAlert();

}  // namespace quillet::app
