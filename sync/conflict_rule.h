// Which version stays of a card changed on both sides since the last sync:
// the later by the card's changed stamp here and the server card's REV
// (read into a local stamp, as every stamp of a card is).
#pragma once

#include <optional>

#include "cards/records.h"

namespace quillet::sync {

struct ConflictDecision {
  bool serverWins = false;
  // The server card's REV is more than a day ahead of this machine's clock:
  // one of the two clocks is wrong, and the summary says so.
  bool serverClockAhead = false;

  friend bool operator==(const ConflictDecision&, const ConflictDecision&) = default;
};

// How many days a REV may be ahead of now before it is taken for a clock
// problem: time zones and a drifting clock stay well inside one.
inline constexpr int kClockAheadDays = 1;

// A server card without REV is older than any change here; at equal stamps
// the server's version stays, since it is the one the other devices already
// have. A REV far ahead still wins (it is later), and is named.
ConflictDecision resolveConflict(cards::Stamp localChanged, std::optional<cards::Stamp> serverRev, cards::Stamp now);

}  // namespace quillet::sync
