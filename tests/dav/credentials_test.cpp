// Where the client refuses to send a password at all: unencrypted to another
// machine, or in the URL. No server is needed: the refusal comes first.
#include <gtest/gtest.h>

#include "dav/carddav_client.h"

namespace quillet::dav {
namespace {

constexpr const char* kPassword = "correct horse 42";

ConnectionOptions withPassword() {
  ConnectionOptions options;
  options.user = "alice";
  options.password = kPassword;
  options.connectTimeoutSeconds = 1;
  return options;
}

void expectNoPassword(const DavStatus& status, const std::string& password) {
  EXPECT_EQ(status.message.find(password), std::string::npos) << status.message;
}

TEST(Credentials, APasswordNeverTravelsUnencryptedOffThisMachine) {
  // 192.0.2.1 is a documentation address: the refusal comes before any
  // connection is tried.
  const std::string outside = "http://192.0.2.1/dav/";
  CardDavClient client(withPassword());
  const Discovery found = client.discover(outside);
  EXPECT_EQ(found.status.outcome, DavOutcome::InsecureRefused) << found.status.message;
  EXPECT_NE(found.status.message.find("192.0.2.1"), std::string::npos);
  expectNoPassword(found.status, kPassword);
  EXPECT_EQ(client.remove(outside, "a.vcf", "\"e\"").outcome, DavOutcome::InsecureRefused);

  // Without a user there is nothing to protect.
  ConnectionOptions anonymous;
  anonymous.connectTimeoutSeconds = 1;
  EXPECT_NE(CardDavClient(anonymous).listEtags(outside).status.outcome, DavOutcome::InsecureRefused);
}

TEST(Credentials, AUrlWithUserInfoIsRefusedWithoutRepeatingIt) {
  CardDavClient client(withPassword());
  const Discovery found = client.discover("http://alice:hunter2@127.0.0.1:1/");
  EXPECT_EQ(found.status.outcome, DavOutcome::BadUrl);
  expectNoPassword(found.status, "hunter2");
}

}  // namespace
}  // namespace quillet::dav
