// The server's side of a sync against Radicale: the whole address book the
// first time, then only what another client changed since the kept token;
// a refused token and a server without sync-collection give a full listing.
#include "sync/server_side.h"

#include <gtest/gtest.h>

#include "tests/dav/support/fault_server.h"
#include "tests/dav/support/radicale_suite.h"

namespace quillet::sync {
namespace {

using dav::testing::vcardText;

class ServerSideTest : public dav::testing::RadicaleSuite {
 protected:
  // gtest calls this once before the first test of the suite, so the server is started once and
  // its tests share it; each therefore needs a book of its own.
  static void SetUpTestSuite() { startServer(); }
};

TEST_F(ServerSideTest, FirstAFullListingThenOnlyWhatChangedSinceTheToken) {
  const std::string book = makeBook("side");
  dav::CardDavClient ours(userOptions());
  // The phone stands for the other device: it makes all the changes and ours only reads, so
  // whatever ours reports must have come from the server.
  dav::CardDavClient phone(userOptions());
  std::map<std::string, std::string> etag;
  // Keyed by resource name like listing.etags, so that the two maps can be compared whole.
  for (const char* uid : {"keep", "edit", "gone"})
    etag[std::string(uid) + ".vcf"] = phone.create(book, std::string(uid) + ".vcf", vcardText(uid, uid)).etag;

  const ServerSide first = readServerSide(ours, book, "");
  ASSERT_TRUE(first.status.ok()) << first.status.message;
  EXPECT_TRUE(first.listing.complete);
  EXPECT_EQ(first.listing.etags, etag);
  EXPECT_FALSE(first.syncToken.empty());

  const std::string edited = phone.update(book, "edit.vcf", vcardText("edit", "Edited"), etag["edit.vcf"]).etag;
  ASSERT_TRUE(phone.remove(book, "gone.vcf", etag["gone.vcf"]).ok());
  // Since the first token one card was edited, one removed and one left alone, so the delta must
  // name exactly two of the three.
  const ServerSide next = readServerSide(ours, book, first.syncToken);
  ASSERT_TRUE(next.status.ok()) << next.status.message;
  EXPECT_FALSE(next.listing.complete);
  EXPECT_FALSE(next.tokenRefused);
  EXPECT_EQ(next.listing.etags, (std::map<std::string, std::string>{{"edit.vcf", edited}}));
  EXPECT_EQ(next.listing.removed, std::set<std::string>{"gone.vcf"});
  // The second argument is the ETag known from before; a delta that neither lists nor removes the
  // name leaves that one standing.
  EXPECT_EQ(next.listing.etagOf("keep.vcf", etag["keep.vcf"]), etag["keep.vcf"]) << "not named: as it was";

  // A refused token is not a failed read: the status stays ok and the listing is complete, here
  // two cards because gone.vcf was removed above.
  const ServerSide refused = readServerSide(ours, book, "http://radicale.org/ns/sync/0000");
  ASSERT_TRUE(refused.status.ok()) << refused.status.message;
  EXPECT_TRUE(refused.tokenRefused);
  EXPECT_TRUE(refused.listing.complete);
  EXPECT_EQ(refused.listing.etags,
            (std::map<std::string, std::string>{{"edit.vcf", edited}, {"keep.vcf", etag["keep.vcf"]}}));
}

TEST(ServerSideFaults, WithoutSyncCollectionTheEtagsAreListedAndNoTokenKept) {
  dav::testing::FaultServer server;
  dav::ConnectionOptions options;
  options.stallTimeoutSeconds = 2;
  dav::CardDavClient client(options);
  // With no kept token and with one, the result must be the same: a complete listing and an empty
  // token, so the next sync has none to send.
  for (const std::string& kept : {std::string(), std::string("http://fault/sync/1")}) {
    const ServerSide side = readServerSide(client, server.url("/nosync/book/"), kept);
    ASSERT_TRUE(side.status.ok()) << side.status.message;
    EXPECT_TRUE(side.listing.complete);
    // The quotation marks are part of an ETag and are kept in the value.
    EXPECT_EQ(side.listing.etags, (std::map<std::string, std::string>{{"x.vcf", "\"ex\""}}));
    EXPECT_TRUE(side.syncToken.empty());
  }
  // A server that cannot be reached is that, not a reason to list.
  const ServerSide down = readServerSide(client, "http://127.0.0.1:1/book/", "");
  EXPECT_EQ(down.status.outcome, dav::DavOutcome::ConnectFailed);
}

}  // namespace
}  // namespace quillet::sync
