// The card file's details file in the program: opened with the card file,
// settled by the load, a UID given to each saved card that has none. Each
// call posts its outcome for ReportFailure.
#pragma once

#include <vector>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::app {

// Opens the details file of the card file just opened, as writable as the
// card file is. A details file that cannot be opened (damaged, not a
// details file) leaves the card file open for reading only, so that no
// save goes on without the details of its card.
void OpenCardDetails();
void CloseCardDetails();

// Inside the load's transaction: purges the rows of gone cards, keeps
// tombstones with server state, gives the `live` cards UIDs they lack.
bool SettleCardDetails(const std::vector<cards::Stamp>& live);

// Inside a save's transaction: the card created at `created` keeps its UID,
// or gets one minted now.
bool GiveCardUid(cards::Stamp created);

// The details of the card created at `created` (empty when it has none),
// and their replacement, joining an active transaction.
bool ReadCardDetails(cards::Stamp created, cards::CardDetails& details);
bool PutCardDetails(cards::Stamp created, const cards::CardDetails& details);

}  // namespace quillet::app
