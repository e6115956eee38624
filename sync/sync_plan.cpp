#include "sync/sync_plan.h"

#include <optional>
#include <set>

#include "dav/resource_name.h"

namespace quillet::sync {
namespace {

// The step for a card never synced: its UID's name taken on the server is
// most likely the same contact, written by another copy of this card file.
PlannedStep firstStepFor(const LocalCard& card, const ServerListing& server) {
  const std::string name = dav::resourceNameForUid(card.uid);
  const auto there = server.etags.find(name);
  if (there != server.etags.end()) return {Step::Resolve, card.created, name, there->second};
  return {Step::PushNew, card.created, name, {}};
}

// Nothing when neither side changed.
std::optional<PlannedStep> stepFor(const LocalCard& card, const ServerListing& server) {
  const cards::ServerState& last = card.server;
  if (last.resource.empty()) return firstStepFor(card, server);
  const std::optional<std::string> there = server.etagOf(last.resource, last.etag);
  if (!there) {
    if (card.tombstone) return PlannedStep{Step::Forget, card.created, last.resource, {}};
    if (card.changed) return PlannedStep{Step::PushNew, card.created, last.resource, {}};
    return PlannedStep{Step::DeleteHere, card.created, last.resource, {}};
  }
  const bool changedThere = *there != last.etag;
  if (card.tombstone) {
    if (changedThere) return PlannedStep{Step::PullChanged, card.created, last.resource, *there};
    return PlannedStep{Step::DeleteOnServer, card.created, last.resource, last.etag};
  }
  if (changedThere)
    return PlannedStep{card.changed ? Step::Resolve : Step::PullChanged, card.created, last.resource, *there};
  if (card.changed) return PlannedStep{Step::PushChanged, card.created, last.resource, last.etag};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ServerListing::etagOf(const std::string& name, const std::string& synced) const {
  if (const auto it = etags.find(name); it != etags.end()) return it->second;
  if (complete || removed.count(name)) return std::nullopt;
  return synced;
}

std::vector<PlannedStep> planSync(const std::vector<LocalCard>& cards, const ServerListing& server) {
  std::vector<PlannedStep> steps;
  std::set<std::string> known;
  for (const LocalCard& card : cards) {
    std::optional<PlannedStep> step = stepFor(card, server);
    known.insert(step ? step->resource : card.server.resource);
    if (step) steps.push_back(std::move(*step));
  }
  for (const auto& [name, etag] : server.etags)
    if (!known.count(name)) steps.push_back({Step::PullNew, {}, name, etag});
  return steps;
}

std::vector<std::pair<cards::Stamp, std::string>> matchByUid(const std::vector<LocalCard>& cards,
                                                             const std::map<std::string, std::string>& resourceUids) {
  std::map<std::string, std::string> firstResourceOf;  // UID to resource name
  for (const auto& [name, uid] : resourceUids)
    if (!uid.empty()) firstResourceOf.emplace(uid, name);
  std::vector<std::pair<cards::Stamp, std::string>> pairs;
  for (const LocalCard& card : cards) {
    if (!card.server.resource.empty() || card.uid.empty()) continue;
    const auto match = firstResourceOf.find(card.uid);
    if (match == firstResourceOf.end()) continue;
    pairs.emplace_back(card.created, match->second);
    firstResourceOf.erase(match);
  }
  return pairs;
}

}  // namespace quillet::sync
