// Find: every live card whose record contains a text, listed on a result
// tab of its own, and the marking of that text in the form of every card
// shown once a result tab has existed.
#pragma once

namespace quillet::app {

// FindItem or FindButton, accepted.
void FindCommand();

// Selects the search text in the form fields of the shown card that hold
// it; the last such field keeps the focus. Called by ShowSelectedCard while
// FindTab is set.
void MarkFindText();

// Removes the find-result tab when it is on the sheet. FindTab keeps its
// number, so the marking goes on.
void DestroyFindTab();
// The find-result tab is on the sheet and selected.
bool ShowingFindResults();

}  // namespace quillet::app
