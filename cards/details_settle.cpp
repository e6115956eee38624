#include "cards/details_settle.h"

#include <algorithm>

#include "cards/card_uid.h"

namespace quillet::cards {

namespace {

// What a row becomes: nothing for a gone card without server state.
CardDetails settled(CardDetails details, bool live) {
  if (live) {
    details.tombstone = false;
    if (details.uid.empty()) details.uid = MintUid();
    return details;
  }
  if (details.server.empty()) return {};
  details.tombstone = true;
  return details;
}

}  // namespace

Outcome SettleDetails(DetailsFile& details, std::vector<Stamp> live, SettledDetails& result) {
  result = {};
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  std::vector<Stamp> rows;
  if (Outcome out = details.cardStamps(rows); !out.ok()) return out;
  // Every row and every live card once, both lists in order.
  std::vector<Stamp> all;
  std::set_union(rows.begin(), rows.end(), live.begin(), live.end(), std::back_inserter(all));
  for (const Stamp& stamp : all) {
    CardDetails stored;
    if (Outcome out = details.read(stamp, stored); !out.ok()) return out;
    const bool isLive = std::binary_search(live.begin(), live.end(), stamp);
    const CardDetails next = settled(stored, isLive);
    if (next == stored) continue;
    if (next.empty()) ++result.purged;
    if (next.tombstone && !stored.tombstone) ++result.tombstoned;
    if (stored.uid.empty() && !next.uid.empty()) ++result.minted;
    if (Outcome out = details.put(stamp, next); !out.ok()) return out;
  }
  return {};
}

}  // namespace quillet::cards
