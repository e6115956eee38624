/*
 * Brings the rows of a details file into line with the set of live cards. One pass over the stored
 * rows decides what each becomes, live cards without a row are added, and only the differences are
 * written at the end. Results are counted when decided, so after a failed write the counts can
 * exceed what was stored.
 */
#include "cards/details_settle.h"

#include <algorithm>
#include <iterator>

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
  // binary_search and set_difference below need sorted stamps. For example, live stamps 3, 1, 3
  // become 1, 3; with rows 1 and 2 stored, row 2 is treated as gone and 3 gets a new row.
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  // What changes, gathered in one pass and written after it.
  struct Change {
    Stamp stamp;
    CardDetails next;
    bool hadRow;
  };
  std::vector<Change> changes;
  std::vector<Stamp> rows;
  auto settle = [&](Stamp stamp, const CardDetails& stored, bool hadRow) {
    CardDetails next = settled(stored, std::binary_search(live.begin(), live.end(), stamp));
    if (next == stored) return;
    if (next.empty()) ++result.purged;
    if (next.tombstone && !stored.tombstone) ++result.tombstoned;
    if (stored.uid.empty() && !next.uid.empty()) ++result.minted;
    changes.push_back({stamp, std::move(next), hadRow});
  };
  if (Outcome out = details.eachCard([&](Stamp stamp, CardDetails&& stored) {
        rows.push_back(stamp);
        settle(stamp, stored, true);
      });
      !out.ok())
    return out;
  // Live cards without a row yet.
  std::vector<Stamp> bare;
  std::set_difference(live.begin(), live.end(), rows.begin(), rows.end(), std::back_inserter(bare));
  for (const Stamp& stamp : bare) settle(stamp, {}, false);
  for (const Change& c : changes)
    if (Outcome out = c.hadRow ? details.put(c.stamp, c.next) : details.putNew(c.stamp, c.next); !out.ok())
      return out;
  return {};
}

}  // namespace quillet::cards
