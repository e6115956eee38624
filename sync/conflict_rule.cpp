/*
 * Compares two change stamps to pick the version that stays; the clock warning is worked out
 * separately and does not alter the choice.
 */
#include "sync/conflict_rule.h"

namespace quillet::sync {

ConflictDecision resolveConflict(cards::Stamp localChanged, std::optional<cards::Stamp> serverRev, cards::Stamp now) {
  if (!serverRev) return {false, false};
  const cards::Stamp limit{now.date + kClockAheadDays, now.time};
  return {*serverRev >= localChanged, *serverRev > limit};
}

}  // namespace quillet::sync
