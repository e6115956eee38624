// The card list behind the list box and the index tabs: building the lists
// from the card file, keeping them up to date when cards change, showing
// the card of the selected row, and the handlers of the tab sheet, the
// Show All button, the letter bar and the list box.
//
// The lists themselves (CardList, ShownList, CategoryList) and CurrentList,
// which names the one the list box shows, live in the application state
// (app_state.h). Every procedure works on that state and the card record
// buffer, takes no arguments and reports failed list or file operations
// through ReportFailure.
#pragma once

namespace quillet::app {

// Adds the list entries of the card in the record buffer, whose record
// position is the card file's current record: one under its NAMEKEY and one
// under its COMPANYKEY, each when not blank, in ascending order of Text
// (after equal texts).
void AddCardEntries();

// Removes every CardList entry of the card file's current record, then
// rebuilds ShownList when a category tab is shown; on the find-result tab
// only the card's rows leave ShownList.
void RemoveCardEntries();

// Rebuilds ShownList from CardList for CurrentCategory, in CardList order.
// With no rows it goes back to the "ALL" tab.
void FillShownList();

// Makes sure the record buffer's category has a CategoryList entry and a tab.
void AddCategory();

// Removes the selected category's entry and the last category tab, then
// captions the tabs again.
void DropCategoryTab();

// Captions each category tab from CategoryList, in its sorted order.
void LabelCategoryTabs();

// Shows a blank form with no card: nothing current to save or delete.
void ShowNoCard();
// Reads the card of the selected list row into the record buffer and shows it.
void ShowSelectedCard();

// Selects the row whose text is CurrentText (or ReselectText when set).
void ReselectCard();

// The list building of a load: empties the lists, purges deleted versions
// and unlisted cards inside one transaction, reads the header record, makes
// the category tabs and shows the first card. Called by LoadCardFile once
// the card file is open.
void BuildListsAtLoad();

// The reset of a load before the card file is opened: "ALL" shown with
// CardList, the category tabs and CategoryList gone.
void ResetListsForLoad();

// Handlers.
void TabChanged();        // TabSheet, new selection
void ShowAll();           // ShowAllButton, accepted
void LetterChosen();      // LetterBar, accepted
void ListNewSelection();  // CardListBox, new selection
void ListAlertKey();      // CardListBox, alert key

}  // namespace quillet::app
