// The sync's plan: one step per card and per new resource, from what each
// side knows before anything moves.
#include "sync/sync_plan.h"

#include <gtest/gtest.h>
#include <optional>

#include "dav/resource_name.h"

namespace quillet::sync {
namespace {

constexpr cards::Stamp kCreated{80000, 4200};
const std::string kResource = "anna.vcf";
const std::string kSynced = "\"v1\"";

struct Case {
  const char* what;
  bool everSynced;
  bool tombstone;
  bool changedHere;
  std::optional<std::string> serverEtag;  // nothing: the server no longer has it
  std::optional<Step> step;               // nothing: no step
  std::string etag;                       // of the step
};

LocalCard cardFor(const Case& c) {
  LocalCard card{kCreated, "anna", {}, c.tombstone, c.changedHere};
  if (c.everSynced) card.server = {kResource, kSynced, "digest"};
  return card;
}

TEST(SyncPlan, EachCombinationOfChangesHasItsStep) {
  const Case cases[] = {
      {"unchanged", true, false, false, kSynced, std::nullopt, ""},
      {"changed here", true, false, true, kSynced, Step::PushChanged, kSynced},
      {"changed there", true, false, false, "\"v2\"", Step::PullChanged, "\"v2\""},
      {"changed on both sides", true, false, true, "\"v2\"", Step::Resolve, "\"v2\""},
      {"deleted here", true, true, false, kSynced, Step::DeleteOnServer, kSynced},
      {"deleted here, changed there", true, true, false, "\"v2\"", Step::PullChanged, "\"v2\""},
      {"deleted there", true, false, false, std::nullopt, Step::DeleteHere, ""},
      {"deleted there, changed here", true, false, true, std::nullopt, Step::PushNew, ""},
      {"deleted on both sides", true, true, false, std::nullopt, Step::Forget, ""},
  };
  for (const Case& c : cases) {
    // The same facts as a full listing and as a sync-collection delta, in
    // which an unchanged resource is not named and a removed one is.
    ServerListing full;
    ServerListing delta;
    delta.complete = false;
    if (c.serverEtag) full.etags[kResource] = *c.serverEtag;
    if (c.serverEtag && *c.serverEtag != kSynced) delta.etags[kResource] = *c.serverEtag;
    if (!c.serverEtag) delta.removed.insert(kResource);
    for (const ServerListing* server : {&full, &delta}) {
      const std::string form = server->complete ? " (full listing)" : " (delta)";
      const std::vector<PlannedStep> steps = planSync({cardFor(c)}, *server);
      if (!c.step) {
        EXPECT_TRUE(steps.empty()) << c.what << form;
        continue;
      }
      ASSERT_EQ(steps.size(), 1u) << c.what << form;
      EXPECT_EQ(steps[0], (PlannedStep{*c.step, kCreated, kResource, c.etag})) << c.what << form;
    }
  }
}

TEST(SyncPlan, NewCardsGoUpUnderTheirUidsNameAndNewResourcesComeDown) {
  LocalCard made{{80001, 100}, "urn:uuid:5e0c-77", {}, false, true};
  LocalCard other{{80002, 100}, "b@example.org", {}, false, true};
  LocalCard synced{kCreated, "anna", {kResource, kSynced, "digest"}, false, false};
  ServerListing server;
  server.etags = {
      {kResource, kSynced},
      {"from-phone.vcf", "\"p1\""},
      {dav::resourceNameForUid("b@example.org"), "\"b9\""},  // another copy of this card file put it
  };
  const std::vector<PlannedStep> steps = planSync({made, other, synced}, server);
  const std::vector<PlannedStep> expected = {
      {Step::PushNew, made.created, "5e0c-77.vcf", ""},
      {Step::Resolve, other.created, "b@example.org.vcf", "\"b9\""},
      {Step::PullNew, {}, "from-phone.vcf", "\"p1\""},
  };
  EXPECT_EQ(steps, expected);
}

TEST(SyncPlan, UidsPairCardsNeverSyncedWithResourcesOfOtherNames) {
  const std::vector<LocalCard> cards = {
      {{1, 1}, "uid-a", {}, false, true},
      {{2, 2}, "uid-b", {"b.vcf", "\"e\"", "d"}, false, false},  // synced already: keeps its own
      {{3, 3}, "uid-c", {}, false, true},
      {{4, 4}, "", {}, false, true},
      {{5, 5}, "uid-a", {}, false, true},  // a second card of one UID: the first pairs
  };
  const std::map<std::string, std::string> resourceUids = {
      {"phone-1.vcf", "uid-a"}, {"phone-2.vcf", "uid-b"}, {"phone-3.vcf", ""},
      {"phone-4.vcf", "uid-c"}, {"phone-5.vcf", "uid-c"},  // two resources of one UID: the first by name pairs
  };
  const std::vector<std::pair<cards::Stamp, std::string>> expected = {{{1, 1}, "phone-1.vcf"}, {{3, 3}, "phone-4.vcf"}};
  EXPECT_EQ(matchByUid(cards, resourceUids), expected);
}

TEST(SyncPlan, APairedCardIsResolvedAndItsResourceIsNoLongerNew) {
  // After matchByUid the caller gives the card the resource with no ETag.
  LocalCard paired{{1, 1}, "uid-a", {"phone-1.vcf", "", ""}, false, true};
  ServerListing server;
  server.etags = {{"phone-1.vcf", "\"p1\""}};
  const std::vector<PlannedStep> steps = planSync({paired}, server);
  EXPECT_EQ(steps, (std::vector<PlannedStep>{{Step::Resolve, {1, 1}, "phone-1.vcf", "\"p1\""}}));
}

}  // namespace
}  // namespace quillet::sync
