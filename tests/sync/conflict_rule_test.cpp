// Which version of a card changed on both sides stays.
#include "sync/conflict_rule.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

TEST(ConflictRule, TheLaterVersionStaysAndAFarFutureRevIsAClockProblem) {
  const sys_seconds now = sys_days{std::chrono::year{2027} / 1 / 2} + hours{12};
  const sys_seconds local = now - hours{2};
  struct Case {
    const char* what;
    std::optional<sys_seconds> rev;
    ConflictDecision decision;
  };
  const Case cases[] = {
      {"no REV: older than any change here", std::nullopt, {false, false}},
      {"server older", local - minutes{1}, {false, false}},
      {"server later", local + minutes{1}, {true, false}},
      {"same moment: the server's stays", local, {true, false}},
      {"server ahead of now, within a day", now + hours{23}, {true, false}},
      {"server more than a day ahead", now + hours{25}, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveConflict(local, c.rev, now), c.decision) << c.what;
}

}  // namespace
}  // namespace quillet::sync
