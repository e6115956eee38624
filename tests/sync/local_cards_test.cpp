// The card file's side of a sync: live cards with their server state and
// whether they changed since the last sync, and the tombstones still owed
// to the server.
#include "sync/local_cards.h"

#include <gtest/gtest.h>

#include "tables/error_state.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::sync {
namespace {

using quillet::testing::makeCard;
using quillet::testing::TestCardFile;

// The changed stamp defaults to one fixed value, so two cards built here differ only in what the
// test passes.
cards::CardRecord card(const std::string& last, cards::Stamp created, const std::string& contents = "",
                       cards::Stamp changed = {80010, 1}) {
  return makeCard(last, "", "", 0, "", "", contents, created, changed);
}

// With the defaults this is a card that has a UID but has not reached the server: empty server
// state, no tombstone.
cards::CardDetails detailsWith(const std::string& uid, cards::ServerState server = {}, bool tombstone = false) {
  cards::CardDetails details;
  details.uid = uid;
  details.server = std::move(server);
  details.tombstone = tombstone;
  return details;
}

TEST(LocalCards, TheDigestFollowsWhatGoesToTheServerAndNothingElse) {
  const cards::CardRecord base = card("Ames", {80000, 1}, "note");
  const cards::CardDetails details = detailsWith("u1");
  // The reference digest: the checks up to the added property each alter one input from this base,
  // so a failure points at that input.
  const std::string digest = cardDigest(base, details);

  EXPECT_EQ(cardDigest(card("Ames", {80000, 1}, "note", {80099, 5}), details), digest) << "a save of the same text";
  cards::CardDetails synced = details;
  // The stored digest is itself part of the server state. If it fed into cardDigest, recording it
  // after a sync would change the next result and the card would look changed again.
  synced.server = {"u1.vcf", "\"e\"", "old"};
  EXPECT_EQ(cardDigest(base, synced), digest) << "server state is not the card";

  EXPECT_NE(cardDigest(card("Amos", {80000, 1}, "note"), details), digest);
  EXPECT_NE(cardDigest(card("Ames", {80000, 1}, "note!"), details), digest);
  EXPECT_NE(cardDigest(base, detailsWith("u2")), digest);
  cards::CardDetails more = details;
  more.properties = {"EMAIL:ames@example.org"};
  EXPECT_NE(cardDigest(base, more), digest);
  // Text moved from one field to the next is another card.
  EXPECT_NE(cardDigest(makeCard("AB", "", "", 0, "", "", "", {1, 1}, {1, 1}), {}),
            cardDigest(makeCard("A", "B", "", 0, "", "", "", {1, 1}, {1, 1}), {}));
}

TEST(LocalCards, LiveCardsAndTombstonesWithTheirStateAndChanges) {
  TestCardFile file;
  const cards::CardRecord same = card("Same", {80000, 2});
  const cards::CardRecord edited = card("Edited", {80000, 3}, "new text");
  const cards::CardRecord fresh = card("Fresh", {80000, 4});
  // Shares the stamp 80000:3 with the edited card, as a save leaves it: the deleted version, then
  // the live one. The stamp must give one live entry and no tombstone.
  cards::CardRecord oldVersion = card("Edited", {80000, 3}, "old text");
  oldVersion.DELETED = 1;
  file.add({same, oldVersion, edited, fresh});

  // The digest of the card as it stands, so it is expected as unchanged. The details passed in
  // lack the server state, which the digest leaves out anyway.
  const cards::ServerState sameState{"same.vcf", "\"s\"", cardDigest(same, detailsWith("u-same"))};
  // Taken from "old text" as the version last synced; the live card says "new text", so the
  // digests differ and it counts as changed.
  const cards::ServerState editedState{"edited.vcf", "\"e\"", cardDigest(oldVersion, detailsWith("u-edited"))};
  const cards::ServerState goneState{"gone.vcf", "\"g\"", "digest"};
  ASSERT_TRUE(file.details.put(same.created(), detailsWith("u-same", sameState)).ok()) << tables::errorText();
  ASSERT_TRUE(file.details.put(edited.created(), detailsWith("u-edited", editedState)).ok());
  // With no server state there is no earlier digest to match, so the card is expected as changed.
  ASSERT_TRUE(file.details.put(fresh.created(), detailsWith("u-fresh")).ok());
  ASSERT_TRUE(file.details.put({80000, 5}, detailsWith("u-gone", goneState, true)).ok());
  // Deleted in the window since the load: no load has marked the row yet.
  const cards::ServerState unmarkedState{"unmarked.vcf", "\"u\"", "digest"};
  // The row's own tombstone flag is false; a tombstone is still expected because no live record
  // has the stamp 80000:7.
  ASSERT_TRUE(file.details.put({80000, 7}, detailsWith("u-unmarked", unmarkedState)).ok());
  // Deleted before it ever reached the server: nothing is owed.
  ASSERT_TRUE(file.details.put({80000, 6}, detailsWith("u-never", {}, true)).ok());

  std::vector<LocalCard> cards;
  ASSERT_TRUE(readLocalCards(file.handle(), file.details, cards).ok()) << tables::errorText();
  // Compared by position: live cards at 80000:2, 3 and 4, then the deletions owed at 5 and 7, both
  // with changed false. Stamp 6 has no entry.
  const std::vector<LocalCard> expected = {
      {same.created(), "u-same", sameState, false, false},
      {edited.created(), "u-edited", editedState, false, true},
      {fresh.created(), "u-fresh", {}, false, true},
      {{80000, 5}, "u-gone", goneState, true, false},
      {{80000, 7}, "u-unmarked", unmarkedState, true, false},
  };
  // Must stop the test on a wrong count, since the loop indexes expected by the size of cards.
  ASSERT_EQ(cards.size(), expected.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i].created, expected[i].created) << i;
    EXPECT_EQ(cards[i].uid, expected[i].uid) << i;
    EXPECT_EQ(cards[i].server, expected[i].server) << i;
    EXPECT_EQ(cards[i].tombstone, expected[i].tombstone) << i;
    EXPECT_EQ(cards[i].changed, expected[i].changed) << cards[i].uid;
  }
}

}  // namespace
}  // namespace quillet::sync
