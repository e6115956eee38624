// Which version of a card changed on both sides stays.
#include "sync/conflict_rule.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

TEST(ConflictRule, TheLaterVersionStaysAndARevMoreThanADayAheadIsAClockProblem) {
  // Stamps: days and hundredths of a second (plus one) since midnight.
  const cards::Stamp now{80000, 4320001};    // 12:00
  const cards::Stamp local{80000, 3600001};  // 10:00 the same day
  struct Case {
    const char* what;
    std::optional<cards::Stamp> rev;
    ConflictDecision decision;
  };
  const Case cases[] = {
      {"no REV: older than any change here", std::nullopt, {false, false}},
      {"server older", cards::Stamp{80000, 3594001}, {false, false}},
      {"server a day older, later in the day", cards::Stamp{79999, 8000001}, {false, false}},
      {"server later", cards::Stamp{80000, 3606001}, {true, false}},
      {"same moment: the server's stays", local, {true, false}},
      {"server ahead of now, within a day", cards::Stamp{80001, 4310001}, {true, false}},
      {"server exactly a day ahead", cards::Stamp{80001, 4320001}, {true, false}},
      {"server more than a day ahead", cards::Stamp{80001, 4330001}, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveConflict(local, c.rev, now), c.decision) << c.what;
}

}  // namespace
}  // namespace quillet::sync
