// The card list behind the list box and the index tabs: building the lists
// from the card file, keeping them up to date when cards change, showing
// the card of the selected row (the handlers of the tab sheet, the Show All
// button, the letter bar and the list box are in card_list_handlers.h).
//
// The lists themselves (CardList, ShownList, CategoryList) and CurrentList,
// which names the one the list box shows, live in the application state
// (app_state.h). Every procedure works on that state and the card record
// buffer, takes no arguments and reports failed list or file operations
// through ReportFailure.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_state.h"

namespace quillet::app {

// The caption of the first tab, which lists every card.
inline constexpr std::string_view kAllCategory = "ALL";

// Makes `choice` the list the list box shows.
void ShowList(ListChoice choice);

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

// Makes sure the record buffer's category has a CategoryList entry and a
// tab. A tab inserted before the selected category tab moves the captions
// one tab to the right: the selection follows its category.
void AddCategory();

// After a card's rows were added again (a save, an undo): a category tab's
// rows are rebuilt; the result tab of a find, which is no category, gives
// way to "ALL", where the card is listed. `onResultTab` tells whether the
// result tab was shown when the change began (adding a category destroys it).
void RefreshShownRows(bool onResultTab);

// "ALL" selected and shown with CardList, the result tab of a find gone;
// the selected row is left to the caller.
void ShowAllCardsTab();

// Removes the selected category's entry and the last category tab, then
// captions the tabs again.
void DropCategoryTab();

// Captions each category tab from CategoryList, in its sorted order.
void LabelCategoryTabs();

// Shows a blank form with no card: nothing current to save or delete.
void ShowNoCard();
// Reads the card of the selected list row into the record buffer and shows
// it; with no card listed at all, ShowNoCard.
void ShowSelectedCard();

// The row of the shown list for the card at `position` listed as `kind`
// (its other row when it has no longer that one); 0 when it has none.
std::int32_t RowOfCard(std::int32_t position, std::uint8_t kind);

// Selects the row of the card CurrentPosition as CurrentKind, or the row the
// user clicked (ReselectPosition, ReselectKind) when set. Texts are not
// enough: two cards may be listed under one text. When the card has no row
// the selection stays where it is.
void ReselectCard();

// The list building of a load: empties the lists, purges deleted versions
// and unlisted cards inside one transaction, reads the header record, makes
// the category tabs and shows the first card. Called by LoadCardFile once
// the card file is open.
void BuildListsAtLoad();

// The reset of a load before the card file is opened: "ALL" shown with
// CardList, the category tabs and CategoryList gone.
void ResetListsForLoad();

}  // namespace quillet::app
