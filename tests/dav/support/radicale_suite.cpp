/*
 * Shares one server process among the tests of a suite through a static pointer. The suite's own
 * set-up calls startServer first; SetUp then decides before each test whether to skip, fail or
 * run, and TearDownTestSuite stops the server by destroying the object. The helpers reach the
 * server over HTTP as its single user, so they need a test that got past SetUp.
 */
#include "tests/dav/support/radicale_suite.h"

namespace quillet::dav::testing {

std::unique_ptr<RadicaleServer> RadicaleSuite::server_;
std::string RadicaleSuite::setupFailure_;

void RadicaleSuite::startServer(RadicaleSettings settings) {
  if (!server_ && RadicaleServer::installed()) server_ = std::make_unique<RadicaleServer>(std::move(settings));
}

void RadicaleSuite::TearDownTestSuite() { server_.reset(); }

void RadicaleSuite::SetUp() {
  // The skip comes first because startServer leaves the pointer null when radicale is missing,
  // which the third check would report as a failure.
  if (!RadicaleServer::installed()) GTEST_SKIP() << "radicale is not installed (apt-get install radicale)";
  ASSERT_EQ(setupFailure_, "");
  ASSERT_TRUE(server_) << "the test suite did not start radicale";
  ASSERT_EQ(server_->failure(), "");
}

ConnectionOptions RadicaleSuite::userOptions() {
  ConnectionOptions options;
  options.user = RadicaleServer::kUser;
  options.password = RadicaleServer::kPassword;
  options.stallTimeoutSeconds = 5;
  return options;
}

std::string RadicaleSuite::makeBook(const std::string& name) {
  const std::string url = server_->baseUrl() + "/" + RadicaleServer::kUser + "/" + name + "/";
  CardDavClient client(userOptions());
  const DavStatus made = client.makeAddressBook(url, "Book " + name);
  EXPECT_TRUE(made.ok()) << made.message;
  return url;
}

void RadicaleSuite::expectWritesAndFindsOnly(CardDavClient& client, const std::string& book) {
  const WriteResult made = client.create(book, "only.vcf", vcardText("only", "Only Card"));
  ASSERT_TRUE(made.status.ok()) << made.status.message;
  const Discovery found = client.discover(server_->baseUrl() + "/");
  ASSERT_TRUE(found.status.ok()) << found.status.message;
  // Books outlive the test that made them, since the server is shared: a second one under this
  // user would fail the count.
  ASSERT_EQ(found.books.size(), 1u);
  EXPECT_EQ(found.books[0].url, book);
}

std::string vcardText(const std::string& uid, const std::string& name) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n";
}

}  // namespace quillet::dav::testing
