// One sync of an open card file with one address book, the operation the
// window and the command line both run: the plan made from both sides
// (planSync), the new resources fetched and paired by UID with cards never
// synced (matchByUid), then the steps, pulls and pushes, in transactions
// of at most `stepsPerTransaction` steps. A step's server write comes
// before its transaction commits; a sync that stops (killed, network gone,
// disk full) leaves the card file as after its last commit, and the server
// state it left is met by the next sync's plan: a write the card file does
// not know of fails its ETag and resolves as a change on both sides, which
// an equal card settles without a word. The address book's URL and sync
// token are kept only by the last transaction.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"
#include "dav/carddav_client.h"
#include "interchange/vcard_writer.h"
#include "sync/sync_plan.h"
#include "sync/sync_summary.h"

namespace quillet::sync {

struct SyncSettings {
  std::string bookUrl;  // the address book's URL
  cards::Stamp now;     // the sync's moment: changed stamp of a card without REV, the clock for REVs
  interchange::VCardVersion version = interchange::VCardVersion::V30;
  bool dryRun = false;  // plans and lists, writes nothing on either side
  std::size_t stepsPerTransaction = 100;
  // Called before each step with the steps done and all of them; false
  // cancels the sync after the last completed transaction.
  std::function<bool(std::size_t done, std::size_t total)> progress;
};

struct SyncOutcome {
  bool ok = false;
  std::string error;  // when not ok: what failed; the summary holds what completed
  SyncSummary summary;
  std::set<cards::Stamp> pulled;  // the cards this sync added from the server
};

// `cardFile` and `details` open for writing. A card file kept in step with
// another address book is refused before anything is read from the server.
SyncOutcome runSync(cards::CardFile& cardFile, cards::DetailsFile& details, dav::CardDavClient& client,
                    const SyncSettings& settings);

}  // namespace quillet::sync
