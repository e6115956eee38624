// The handlers of the card list's controls: the tab sheet, the Show All
// button, the letter bar and the list box.
#pragma once

namespace quillet::app {

void TabChanged();        // TabSheet, new selection
void ShowAll();           // ShowAllButton, accepted
void LetterChosen();      // LetterBar, accepted
void ListNewSelection();  // CardListBox, new selection
void ListAlertKey();      // CardListBox, alert key

}  // namespace quillet::app
