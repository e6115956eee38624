// The details a merge keeps: the kept card's UID and server state, every
// property once, and what may be had once kept beside the kept card's.
#include "interchange/details_union.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::interchange {
namespace {

// Without a server argument the card gets a default server state, as every other card here does;
// only the first test's kept card passes one, so a merge that took another card's would show.
cards::CardDetails details(std::string uid, std::vector<std::string> properties, cards::ServerState server = {}) {
  cards::CardDetails d;
  d.uid = std::move(uid);
  d.properties = std::move(properties);
  d.server = std::move(server);
  return d;
}

TEST(DetailsUnion, EveryPropertyOnceAndTheOthersUidsKeptBesideTheKeptOne) {
  const cards::CardDetails kept = details("urn:uuid:1", {"EMAIL:ann@example.org", "BDAY:19800101", "FN:Dr. Ann Adams"},
                                          {"ann.vcf", "\"e1\"", "d1"});
  const std::vector<cards::CardDetails> others = {
      details("urn:uuid:2", {"EMAIL:ann@example.org", "EMAIL;TYPE=work:ann@work.example", "item1.BDAY:19800102",
                             "X-SOCIALPROFILE:ann", "FN:Ann Adams"}),
      details("", {"GENDER:F", "N:Adams;Ann;;;"}),
      details("urn:uuid:1", {"X-SOCIALPROFILE:ann"}),
  };
  const cards::CardDetails merged = detailsUnion(kept, others);
  EXPECT_EQ(merged.uid, "urn:uuid:1");
  EXPECT_EQ(merged.server, kept.server);
  EXPECT_FALSE(merged.tombstone);
  // The order counts too: the kept card's lines first, then each other card's in turn, with its
  // UID after its properties. The repeated EMAIL and the second X-SOCIALPROFILE are dropped. BDAY
  // is matched without its "item1." group, which stays in front of the new name. N is renamed
  // although the kept card has none, while GENDER goes in as it is. The third card's UID equals
  // the kept one, so it adds no line.
  EXPECT_EQ(merged.properties, (std::vector<std::string>{
                                   "EMAIL:ann@example.org",
                                   "BDAY:19800101",
                                   "FN:Dr. Ann Adams",
                                   "EMAIL;TYPE=work:ann@work.example",
                                   "item1.X-QUILLET-MERGED-BDAY:19800102",
                                   "X-SOCIALPROFILE:ann",
                                   "X-QUILLET-MERGED-FN:Ann Adams",
                                   "X-QUILLET-MERGED-UID:urn:uuid:2",
                                   "GENDER:F",
                                   "X-QUILLET-MERGED-N:Adams;Ann;;;",
                               }));
}

TEST(DetailsUnion, AKeptCardWithoutUidTakesTheFirstOthersOne) {
  // The first other card has no UID either and is passed over. "urn:uuid:2" becomes the card's own
  // UID and so gets no merged line; only "urn:uuid:3" does.
  const cards::CardDetails merged =
      detailsUnion(details("", {}), std::vector<cards::CardDetails>{details("", {}), details("urn:uuid:2", {}),
                                                                    details("urn:uuid:3", {})});
  EXPECT_EQ(merged.uid, "urn:uuid:2");
  EXPECT_EQ(merged.properties, (std::vector<std::string>{"X-QUILLET-MERGED-UID:urn:uuid:3"}));
}

}  // namespace
}  // namespace quillet::interchange
