// The client against a server that misbehaves: every failure comes back as
// its own outcome in bounded time, with the server's words or the host named.
#include <gtest/gtest.h>

#include "dav/carddav_client.h"
#include "tests/dav/support/fault_server.h"

namespace quillet::dav::testing {
namespace {

class Faults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new FaultServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static ConnectionOptions quick() {
    ConnectionOptions options;
    options.connectTimeoutSeconds = 2;
    options.stallTimeoutSeconds = 1;
    return options;
  }
  static FaultServer* server_;
};
FaultServer* Faults::server_ = nullptr;

TEST_F(Faults, EachFailureIsItsOwnOutcome) {
  struct Case {
    const char* path;
    DavOutcome outcome;
    int httpStatus;
    const char* inMessage;
  };
  const Case cases[] = {
      {"/error/book/", DavOutcome::HttpError, 500, FaultServer::kErrorText},
      {"/hang/book/", DavOutcome::TimedOut, 0, "127.0.0.1"},
      {"/drop/book/", DavOutcome::ConnectionLost, 0, "127.0.0.1"},
      {"/away/book/", DavOutcome::RedirectRefused, 301, "http://localhost:"},
  };
  for (const Case& c : cases) {
    CardDavClient client(quick());
    const EtagListing listing = client.listEtags(server_->url(c.path));
    EXPECT_EQ(listing.status.outcome, c.outcome) << c.path << ": " << listing.status.message;
    EXPECT_EQ(listing.status.httpStatus, c.httpStatus) << c.path;
    EXPECT_NE(listing.status.message.find(c.inMessage), std::string::npos) << c.path << ": " << listing.status.message;
  }
}

TEST_F(Faults, NothingListeningIsAConnectFailure) {
  CardDavClient client(quick());
  const CardResource got = client.get("http://127.0.0.1:1/book/", "a.vcf");
  EXPECT_EQ(got.status.outcome, DavOutcome::ConnectFailed) << got.status.message;
}

TEST_F(Faults, ARedirectToAnotherHostIsFollowedOnlyWhenTheCallerAcceptsIt) {
  ConnectionOptions options = quick();
  std::string asked;
  options.acceptRedirect = [&asked](std::string_view url) {
    asked = std::string(url);
    return true;
  };
  CardDavClient client(options);
  const Discovery found = client.discover(server_->url("/away/book/"));
  ASSERT_TRUE(found.status.ok()) << found.status.message;
  const std::string landed = "http://localhost:" + std::to_string(server_->port()) + "/landed/book/";
  EXPECT_EQ(asked, landed);
  ASSERT_EQ(found.books.size(), 1u);
  EXPECT_EQ(found.books[0].url, landed);
  EXPECT_EQ(found.books[0].displayName, "Landed");

  options.acceptRedirect = [](std::string_view) { return false; };
  CardDavClient declining(options);
  EXPECT_EQ(declining.discover(server_->url("/away/book/")).status.outcome, DavOutcome::RedirectRefused);
}

TEST_F(Faults, APrincipalOnAnotherHostIsVisitedOnlyWhenTheCallerAcceptsIt) {
  const DavStatus refused = CardDavClient(quick()).discover(server_->url("/pointing/")).status;
  EXPECT_EQ(refused.outcome, DavOutcome::RedirectRefused) << refused.message;
  EXPECT_NE(refused.message.find("http://localhost:"), std::string::npos) << refused.message;

  ConnectionOptions accepting = quick();
  int asked = 0;
  accepting.acceptRedirect = [&asked](std::string_view) { return ++asked > 0; };
  const Discovery found = CardDavClient(accepting).discover(server_->url("/pointing/"));
  ASSERT_TRUE(found.status.ok()) << found.status.message;
  EXPECT_EQ(asked, 1) << "once for the new host, not again for the home it names";
  EXPECT_EQ(found.principalUrl, "http://localhost:" + std::to_string(server_->port()) + "/landed/principal/");
  ASSERT_EQ(found.books.size(), 1u);
  EXPECT_EQ(found.books[0].url, "http://localhost:" + std::to_string(server_->port()) + "/landed/home/");
}

TEST_F(Faults, AnAcceptedRedirectStillNeverCarriesThePasswordUnencryptedOffThisMachine) {
  ConnectionOptions options = quick();
  options.user = "alice";
  options.password = "pw-on-the-wire";
  options.acceptRedirect = [](std::string_view) { return true; };
  const DavStatus status = CardDavClient(options).discover(server_->url("/outward/book/")).status;
  EXPECT_EQ(status.outcome, DavOutcome::InsecureRefused) << status.message;
  EXPECT_NE(status.message.find("192.0.2.1"), std::string::npos) << status.message;
  EXPECT_EQ(status.message.find("pw-on-the-wire"), std::string::npos);
}

TEST_F(Faults, APartialSyncAnswerIsReadWithItsHrefsInAnyFormAndSaysItIsPartial) {
  CardDavClient client(quick());
  const SyncChanges changes = client.syncCollection(server_->url("/partial/book/"), "http://fault/sync/1");
  ASSERT_TRUE(changes.status.ok()) << changes.status.message;
  EXPECT_TRUE(changes.truncated);
  EXPECT_EQ(changes.syncToken, "http://fault/sync/2");
  ASSERT_EQ(changes.changed.size(), 3u);
  EXPECT_EQ(changes.changed[0].name, "a.vcf");
  EXPECT_EQ(changes.changed[0].etag, "\"ea\"");
  EXPECT_EQ(changes.changed[1].name, "b c.vcf");
  EXPECT_EQ(changes.changed[1].etag, "\"eb\"");
  EXPECT_EQ(changes.changed[2].name, "proxied.vcf");
  EXPECT_EQ(changes.changed[2].etag, "\"ep\"");
  EXPECT_EQ(changes.removed, std::vector<std::string>{"gone.vcf"});
}

TEST_F(Faults, ServersOnThisMachineAreReachedPastAProxy) {
  setenv("http_proxy", "http://127.0.0.1:1", 1);  // nothing listens there
  CardDavClient client(quick());
  const Discovery found = client.discover(server_->url("/landed/book/"));
  unsetenv("http_proxy");
  EXPECT_TRUE(found.status.ok()) << found.status.message;
}

TEST_F(Faults, TheProgressCallbackCancelsATransfer) {
  ConnectionOptions options = quick();
  std::int64_t received = 0;
  options.progress = [&received](const TransferProgress& progress) {
    received = progress.bytesReceived;
    return progress.bytesReceived == 0;
  };
  CardDavClient client(options);
  const EtagListing listing = client.listEtags(server_->url("/trickle/book/"));
  EXPECT_EQ(listing.status.outcome, DavOutcome::Cancelled) << listing.status.message;
  EXPECT_GT(received, 0);
}

}  // namespace
}  // namespace quillet::dav::testing
