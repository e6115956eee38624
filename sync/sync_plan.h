// What one sync does, decided from what each side knows before any card
// moves: per card of the card file (with the server state of its last sync)
// and per resource of the server (with its ETag now), one step. Deciding
// first keeps the sync restartable: a step that did not complete leaves the
// state that plans it again.
//
// Rules, per card and resource matched by resource name:
//   neither side changed                     nothing
//   changed here only                        PushChanged (If-Match the synced ETag)
//   changed there only                       PullChanged
//   changed on both sides                    Resolve: fetch, keep the later (resolveConflict)
//   deleted here, unchanged there            DeleteOnServer (If-Match the synced ETag)
//   deleted here, changed there              PullChanged: the edit wins, the card comes back
//   deleted there, unchanged here            DeleteHere
//   deleted there, changed here              PushNew: the edit wins, the card goes back
//   deleted on both sides                    Forget the tombstone
//   a card never synced                      PushNew under its UID's resource name,
//                                            Resolve when the server names it (a
//                                            delta may not: the PUT's If-None-Match
//                                            then fails, and the caller resolves)
//   a resource no card knows                 PullNew
// A card never synced whose UID a resource of another name carries (made by
// a phone) is the same contact: once the new resources are fetched,
// matchByUid pairs them, the pair gets the resource with no ETag, and the
// plan made again resolves it like a change on both sides.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::sync {

// A card of the card file as the sync starts.
struct LocalCard {
  cards::Stamp created;  // its identity in the card file
  std::string uid;
  cards::ServerState server;  // empty when never synced
  bool tombstone = false;     // deleted here, the deletion not yet on the server
  // Its text differs from the one last synced (the caller compares it with
  // server.synced); true for a card never synced.
  bool changed = false;
};

// What the server says of its resources: every one with its ETag (a full
// listing, `complete`), or only what changed since the last sync token
// (sync-collection): the new and changed ones with their ETags and the
// removed ones. In a delta, a resource not named is as it was last synced.
struct ServerListing {
  std::map<std::string, std::string> etags;
  std::set<std::string> removed;  // a delta's only
  bool complete = true;

  // The resource's ETag now, the synced one when a delta does not name it,
  // or nothing when the server no longer has it.
  std::optional<std::string> etagOf(const std::string& name, const std::string& synced) const;
};

enum class Step {
  PullNew,
  PullChanged,
  PushNew,
  PushChanged,
  DeleteOnServer,
  DeleteHere,
  Resolve,
  Forget,
};

struct PlannedStep {
  Step step;
  cards::Stamp created;  // the card's; {} for PullNew
  std::string resource;
  // The ETag a write must name (the synced one), or the server's now for a
  // pull; empty for PushNew.
  std::string etag;

  friend bool operator==(const PlannedStep&, const PlannedStep&) = default;
};

// The steps, cards in the order given, then the new resources by name.
std::vector<PlannedStep> planSync(const std::vector<LocalCard>& cards, const ServerListing& server);

// Cards never synced paired with new resources of the same UID
// (`resourceUids`: resource name to the UID of its card): card's created
// stamp and resource name, in the order of `cards`. A UID that two
// resources carry pairs with the first by name; a card pairs once.
std::vector<std::pair<cards::Stamp, std::string>> matchByUid(const std::vector<LocalCard>& cards,
                                                             const std::map<std::string, std::string>& resourceUids);

}  // namespace quillet::sync
