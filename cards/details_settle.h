// What the load does to the details file of a card file it may write:
// rows of cards that are gone go, except those still holding server state
// (the card was deleted here and its deletion has not reached the server):
// those stay, marked tombstone, and a tombstone whose card is live again
// (the delete was undone) is live again; a live card without a UID (made
// before cards had UIDs, or by a program that gave none) gets a minted one.
#pragma once

#include <vector>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"

namespace quillet::cards {

struct SettledDetails {
  std::size_t purged = 0;      // rows erased
  std::size_t tombstoned = 0;  // rows newly marked tombstone
  std::size_t minted = 0;      // UIDs given
};

// `live` holds the created stamps of the live cards, in any order. Every
// write joins the active transaction, if any.
[[nodiscard]] Outcome SettleDetails(DetailsFile& details, std::vector<Stamp> live, SettledDetails& settled);

}  // namespace quillet::cards
