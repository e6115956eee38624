// Find Duplicate Cards: the dialog that lists the groups of cards that are
// probably one person and merges one group at a time into its kept card.
//
// A merge is one transaction of the card file and its details: every card
// of the group is marked deleted, the merged card is added as a new version
// of the kept card (its created stamp stays) and the union of the group's
// details replaces the kept card's; the other cards' details rows stay for
// the next load, which purges them or, while a server holds the card, keeps
// them as tombstones until the sync has sent the deletion (their UIDs are
// named in the merged card's details too). Undo takes the whole merge back:
// the merged version is deleted, the group's cards are live again and the
// kept card has its own details again.
#pragma once

#include <cstdint>
#include <vector>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::app {

// FindDuplicatesItem, accepted.
void FindDuplicateCards();

// A merge written to the card file.
struct MergedCards {
  std::vector<std::int32_t> positions;  // the group's records, the kept card's first
  std::int32_t saved = 0;               // the merged version
  cards::CardRecord kept;               // the kept card as it was
  cards::CardDetails keptDetails;       // and its details
};

// Merges the live cards at `positions` (the card kept first) into one, as
// a new version of the first, in one transaction of the card file. False
// when a read or write failed: the file is as before, and the failure has
// been reported. Touches no window: the dialog stays current.
bool MergeCards(const std::vector<std::int32_t>& positions, MergedCards& done);

// With the main window current: the lists take a merge written by
// MergeCards, Undo can take it back, and the merged card becomes current.
void ListMergedCards(const MergedCards& done);

}  // namespace quillet::app
