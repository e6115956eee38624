// Basic authentication against Radicale with an htpasswd file. No message
// ever holds the password.
#include <gtest/gtest.h>

#include "dav/carddav_client.h"
#include "tests/dav/support/radicale_suite.h"

namespace quillet::dav::testing {
namespace {

// Starts one Radicale server with authentication switched on for the whole suite, then opens the
// same book with right and wrong credentials. The right ones must write and find a card; the
// others must end in AuthenticationFailed with an empty card and a message free of passwords.
class RadicaleAuth : public RadicaleSuite {
 protected:
  static void SetUpTestSuite() {
    RadicaleSettings settings;
    settings.authenticate = true;
    startServer(settings);
  }
};

// The password must not be empty: find("") matches at position 0, so the check would fail for
// every message. That is why the caller passes two fixed passwords and not the current case's own.
void expectNoPassword(const DavStatus& status, const std::string& password) {
  EXPECT_EQ(status.message.find(password), std::string::npos) << status.message;
}

TEST_F(RadicaleAuth, TheRightPasswordOpensTheBookAndAWrongOneIsAuthenticationFailed) {
  const std::string book = makeBook("private");
  CardDavClient right(userOptions());
  expectWritesAndFindsOnly(right, book);

  const std::string wrongPassword = "not the password 7";
  struct Case {
    const char* user;
    std::string password;
  };
  // A known user with a wrong password, no credentials at all, and another user name with the
  // server's real password.
  for (const Case& c : {Case{"alice", wrongPassword}, Case{"", ""}, Case{"mallory", RadicaleServer::kPassword}}) {
    ConnectionOptions options = userOptions();
    options.user = c.user;
    options.password = c.password;
    CardDavClient client(options);
    const CardResource got = client.get(book, "only.vcf");
    EXPECT_EQ(got.status.outcome, DavOutcome::AuthenticationFailed) << c.user << ": " << got.status.message;
    EXPECT_TRUE(got.vcard.empty());
    expectNoPassword(got.status, wrongPassword);
    expectNoPassword(got.status, RadicaleServer::kPassword);
  }
}

}  // namespace
}  // namespace quillet::dav::testing
