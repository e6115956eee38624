#include "sync/conflict_rule.h"

namespace quillet::sync {

ConflictDecision resolveConflict(std::chrono::sys_seconds localChanged,
                                 std::optional<std::chrono::sys_seconds> serverRev, std::chrono::sys_seconds now) {
  if (!serverRev) return {false, false};
  return {*serverRev >= localChanged, *serverRev > now + kClockAheadLimit};
}

}  // namespace quillet::sync
