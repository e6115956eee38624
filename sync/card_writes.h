// The card file's side of a sync step: the writes that move one card, each
// joining the transaction the sync has begun on the card file (the details
// file joins with its first write).
#pragma once

#include <optional>
#include <set>
#include <string>

#include "cards/card_details.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"

namespace quillet::sync {

class CardWrites {
 public:
  CardWrites(cards::CardFile& file, cards::DetailsFile& details) : file_(file), details_(details) {}

  // Reads every record once for the stamps in use. Ok, or the failed read.
  [[nodiscard]] cards::Outcome start();

  // The live card created at `created`, or nothing when it has none.
  [[nodiscard]] cards::Outcome live(cards::Stamp created, std::optional<cards::CardRecord>& card);
  // The live card becomes a deleted version (nothing when there is none).
  [[nodiscard]] cards::Outcome retire(cards::Stamp created);
  // Adds `card` as it is, live or as a deleted version.
  [[nodiscard]] cards::Outcome add(const cards::CardRecord& card);

  [[nodiscard]] cards::Outcome details(cards::Stamp created, cards::CardDetails& out) {
    return details_.read(created, out);
  }
  [[nodiscard]] cards::Outcome putDetails(cards::Stamp created, const cards::CardDetails& details) {
    return details_.put(created, details);
  }

  // `wanted` when no record and no details row has it yet, otherwise the
  // next free stamp back from `now` (cards made later take the moments to
  // come). The stamp counts as used from then on.
  cards::Stamp claimStamp(std::optional<cards::Stamp> wanted, cards::Stamp now);

 private:
  cards::CardFile& file_;
  cards::DetailsFile& details_;
  std::set<cards::Stamp> used_;
  std::optional<cards::Stamp> next_;
};

}  // namespace quillet::sync
