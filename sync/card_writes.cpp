/*
 * Reads and writes single card versions through the card file's one record buffer and hands out
 * unused created stamps. start has to run before claimStamp, as it fills the set of stamps that
 * claimStamp searches; add and claimStamp extend that set.
 */
#include "sync/card_writes.h"

#include <vector>

#include "clock/standard_date.h"
#include "tables/error_codes.h"
#include "tables/operation_codes.h"

namespace quillet::sync {

cards::Outcome CardWrites::start() {
  used_.clear();
  cards::Outcome walked = file_.walk([&](bool) { used_.insert(file_.record().created()); });
  if (!walked.ok()) return walked;
  std::vector<cards::Stamp> rows;
  if (cards::Outcome listed = details_.cardStamps(rows); !listed.ok()) return listed;
  used_.insert(rows.begin(), rows.end());
  return {};
}

cards::Outcome CardWrites::live(cards::Stamp created, std::optional<cards::CardRecord>& card) {
  card.reset();
  cards::CardRecord& buffer = file_.record();
  buffer.setCreated(created);
  buffer.DELETED = 0;
  const cards::Outcome found = file_.run(tables::kGetByKey);
  if (found.code == tables::kRecordNotFound) return {};
  if (!found.ok()) return found;
  card = buffer;
  return {};
}

cards::Outcome CardWrites::retire(cards::Stamp created) {
  std::optional<cards::CardRecord> card;
  if (cards::Outcome found = live(created, card); !found.ok() || !card) return found;
  // A successful live leaves the found record in the file's buffer, so changing the flag there and
  // putting it rewrites that record.
  file_.record().DELETED = 1;
  return file_.run(tables::kPutRecord);
}

cards::Outcome CardWrites::add(const cards::CardRecord& card) {
  file_.record() = card;
  used_.insert(card.created());
  return file_.run(tables::kAddRecord);
}

cards::Stamp CardWrites::claimStamp(std::optional<cards::Stamp> wanted, cards::Stamp now) {
  if (wanted && wanted->date > 0 && !used_.count(*wanted)) {
    used_.insert(*wanted);
    return *wanted;
  }
  cards::Stamp next = next_.value_or(now);
  if (next.time <= 0) next.time = 1;
  // Steps back one unit at a time, from time 1 to the last time of the day before.
  while (used_.count(next))
    if (--next.time < 1) --next.date, next.time = clock::kLastStandardTime;
  used_.insert(next);
  next_ = next;
  return next;
}

}  // namespace quillet::sync
