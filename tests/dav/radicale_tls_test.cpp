// Radicale over TLS with a certificate from a private authority: trusted
// through the CA file option, refused without it. There is no way to skip
// the check.
#include <gtest/gtest.h>

#include "dav/carddav_client.h"
#include "tests/dav/support/radicale_suite.h"
#include "tests/dav/support/test_certificate.h"

namespace quillet::dav::testing {
namespace {

class RadicaleTls : public RadicaleSuite {
 protected:
  static void SetUpTestSuite() {
    if (!RadicaleServer::installed()) return;
    certificate_ = makeTestCertificate(folder_.path());
    if (!certificate_.failure.empty()) return failSetup(certificate_.failure);
    startServer(
        {.authenticate = true, .certificateFile = certificate_.certificateFile, .keyFile = certificate_.keyFile});
  }
  static TempFolder folder_;
  static TestCertificate certificate_;
};
TempFolder RadicaleTls::folder_;
TestCertificate RadicaleTls::certificate_;

TEST_F(RadicaleTls, TheServerIsTrustedThroughTheCaFileAndRefusedWithoutIt) {
  ASSERT_EQ(server().baseUrl().substr(0, 8), "https://");
  ConnectionOptions trusted = userOptions();
  trusted.caFile = certificate_.caFile;
  const std::string book = server().baseUrl() + "/alice/secure/";
  CardDavClient client(trusted);
  ASSERT_TRUE(client.makeAddressBook(book, "Secure").ok());
  expectWritesAndFindsOnly(client, book);

  CardDavClient untrusted(userOptions());
  const Discovery refused = untrusted.discover(server().baseUrl() + "/");
  EXPECT_EQ(refused.status.outcome, DavOutcome::TlsFailed) << refused.status.message;
  EXPECT_EQ(refused.status.message.find(RadicaleServer::kPassword), std::string::npos);

  // A CA file that is not there is a failure too, never a fallback to no check.
  ConnectionOptions missing = userOptions();
  missing.caFile = folder_.file("absent.pem");
  EXPECT_EQ(CardDavClient(missing).get(book, "only.vcf").status.outcome, DavOutcome::TlsFailed);
}

}  // namespace
}  // namespace quillet::dav::testing
