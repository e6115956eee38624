// Which version stays of a card changed on both sides since the last sync:
// the later by the card's changed stamp here and the server card's REV.
#pragma once

#include <chrono>
#include <optional>

namespace quillet::sync {

struct ConflictDecision {
  bool serverWins = false;
  // The server card's REV is more than a day ahead of this machine's clock:
  // one of the two clocks is wrong, and the summary says so.
  bool serverClockAhead = false;

  friend bool operator==(const ConflictDecision&, const ConflictDecision&) = default;
};

// How far a REV may be ahead of now before it is taken for a clock problem:
// time zones and a drifting clock stay well inside a day.
inline constexpr std::chrono::hours kClockAheadLimit{24};

// `localChanged` and `serverRev` in UTC. A server card without REV is older
// than any change here; at equal times the server's version stays, since it
// is the one the other devices have already.
ConflictDecision resolveConflict(std::chrono::sys_seconds localChanged,
                                 std::optional<std::chrono::sys_seconds> serverRev, std::chrono::sys_seconds now);

}  // namespace quillet::sync
