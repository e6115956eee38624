// The card file's side of a sync as it starts: every live card with its
// details, and every tombstone (a card deleted here whose deletion has not
// reached the server), each with its server state and whether it changed
// since the last sync. A card changed when its digest (its fields and the
// details it goes to the server with) is not the one kept at the last sync.
#pragma once

#include <string>
#include <vector>

#include "cards/card_details.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"
#include "sync/sync_plan.h"

namespace quillet::sync {

// What a card is, for the question whether it changed: its fields as the
// user sees them (not its list keys or stamps) and its UID and kept
// properties (not its server state).
std::string cardDigest(const cards::CardRecord& card, const cards::CardDetails& details);

// Reads the open `cardFile` and its `details`. Ok, or the outcome of the
// read that failed.
[[nodiscard]] cards::Outcome readLocalCards(cards::CardFile& cardFile, cards::DetailsFile& details,
                                            std::vector<LocalCard>& out);

}  // namespace quillet::sync
