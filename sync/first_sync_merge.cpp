/*
 * Merges probable duplicates that have a card on each side of a first sync. It collects the live
 * listed cards, reads their details, lets the finder group them and keeps the groups that mix
 * pulled and local cards. All groups are then written in one transaction, so a failed write rolls
 * back every merge.
 */
#include "sync/first_sync_merge.h"

#include "base/fixed_text.h"
#include "cards/listed.h"
#include "interchange/card_merge.h"
#include "interchange/duplicates.h"
#include "sync/card_writes.h"

namespace quillet::sync {
namespace {

std::string listText(const cards::CardRecord& card) {
  std::string name(base::clip(base::textOf(card.NAMEKEY)));
  return name.empty() ? std::string(base::clip(base::textOf(card.COMPANYKEY))) : name;
}

}  // namespace

cards::Outcome mergeFirstSyncDuplicates(cards::CardFile& cardFile, cards::DetailsFile& details,
                                        const std::set<cards::Stamp>& pulled, const locale::Collation& collation,
                                        std::string_view region, cards::Stamp now, std::vector<std::string>& merged) {
  merged.clear();
  std::vector<interchange::CardAndDetails> live;
  const cards::Outcome walked = cardFile.walk([&](bool header) {
    const cards::CardRecord& r = cardFile.record();
    if (!header && r.DELETED == 0 && cards::isListed(r)) live.push_back({r, {}});
  });
  if (!walked.ok()) return walked;
  interchange::DuplicateFinder finder(collation, std::string(region));
  // Details are read after the walk has ended, and the cards are added in the order of live, since
  // the finder's groups refer to cards by that index.
  for (interchange::CardAndDetails& card : live) {
    if (cards::Outcome read = details.read(card.record.created(), card.details); !read.ok()) return read;
    finder.add(card.record, card.details);
  }
  std::vector<std::vector<interchange::CardAndDetails>> groups;
  for (const interchange::DuplicateGroup& g : finder.groups()) {
    bool fromServer = false, fromHere = false;
    for (const std::size_t i : g.cards) (pulled.count(live[i].record.created()) ? fromServer : fromHere) = true;
    if (!fromServer || !fromHere) continue;
    groups.emplace_back();
    for (const std::size_t i : g.cards) groups.back().push_back(live[i]);
  }
  if (groups.empty()) return {};

  // start is not called, as nothing here claims a new stamp.
  CardWrites writes(cardFile, details);
  if (cards::Outcome begun = cardFile.begin(); !begun.ok()) return begun;
  for (const std::vector<interchange::CardAndDetails>& group : groups) {
    interchange::CardAndDetails card = interchange::mergeCards(group, collation, region);
    std::string text = listText(group.front().record) + " <-";
    // Every member is retired, the kept one included, before the merged card is added as the live
    // version.
    for (const interchange::CardAndDetails& other : group) {
      if (cards::Outcome retired = writes.retire(other.record.created()); !retired.ok()) {
        cardFile.rollBack();
        return retired;
      }
      if (&other != &group.front()) text += " " + listText(other.record) + ",";
    }
    // Drops the last comma: a mixed group has at least two cards, so "A <- B, C," becomes "A <- B,
    // C".
    text.pop_back();
    card.record.DELETED = 0;
    card.record.setChanged(now);
    cards::Outcome wrote = writes.add(card.record);
    if (wrote.ok()) wrote = writes.putDetails(card.record.created(), card.details);
    if (!wrote.ok()) {
      cardFile.rollBack();
      return wrote;
    }
    merged.push_back(std::move(text));
  }
  return cardFile.commit();
}

}  // namespace quillet::sync
