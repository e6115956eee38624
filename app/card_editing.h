// Card editing: noticing that a card is edited, the contents proposal,
// saving a card as a new version, new and duplicated cards with their
// placeholder record, and deleting a card.
//
// A card in the form is shown (the buffer equals ShownCopy), being edited
// (CardChanged = 1, Save enabled) or pending new (PendingNewCard names its
// placeholder: a record written with DELETED = 1 before anything is typed;
// New and Duplicate are disabled meanwhile). Saving never rewrites a card:
// the shown version is marked deleted and the edited card added, in one
// transaction of the card file.
#pragma once

#include <string>

#include "cards/records.h"

namespace quillet::app {

// Handlers.
void NewCard();            // NewCardItem or NewButton, accepted
void DuplicateCard();      // DuplicateCardItem or DuplicateButton, accepted
void DeleteCard();         // DeleteCardItem or DeleteButton, accepted
void SaveCardCommand();    // SaveCardItem or SaveButton, accepted
void CardEditingStarts();  // a card field got the focus
void ContentsProposal();   // ContentsBox got the focus, after CardEditingStarts

// The first line the contents proposal offers for `card`: "Mr. First Last",
// the last name alone, or else the company.
std::string ProposedContents(const cards::CardRecord& card);

// Saves the edited card as a new version when the buffer differs from
// ShownCopy, updates the list rows and the undo stack and reselects the
// card's row (or ReselectText's). False when a write failed: then the file
// and the lists hold the shown version, the form keeps the edits and the
// failure has been reported.
bool SaveCard();

// Writes the placeholder of a new card from the record buffer, lists it as
// the last row of the shown list and shows it, with the focus on the last
// name when `focusForm`. False (reported) when the placeholder could not be
// written.
bool CreateCardRecord(bool focusForm = true);

// Removes the pending new card's placeholder from the file and its row from
// the lists, and ends its editing. Nothing when no new card is pending.
void DiscardPendingNewCard();

// A find shows found cards while a new card stays pending unseen: that card
// holds nothing typed (the find dropped it) and is discarded, and the form
// keeps the card shown, current again, for the click, Save or Delete.
void DiscardPendingCardNotShown();

// True when `card`, once saved, is listed somewhere: its name key or its
// company key is not blank (a first name alone gives ", First"). Stricter
// than cards::isListed, the load's rule: a card listed by a blank company
// is kept by the load, but a save refuses it, since no row would show it.
bool WouldBeListed(const cards::CardRecord& card);

// Says why a card that would be listed nowhere is not saved.
void ReportCardListedNowhere();

// The pending new card stays: it is no longer pending, and the SaveCard
// that follows stores it even when nothing was typed (a duplicate kept as
// it was copied), as its placeholder is no card yet.
void KeepPendingNewCard();

}  // namespace quillet::app
