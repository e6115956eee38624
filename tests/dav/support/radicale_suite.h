// One Radicale for every test of a test program (it takes a second to
// start), and what the tests do on it: make an address book of their own,
// write a card as another client would.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "dav/carddav_client.h"
#include "tests/dav/support/radicale_server.h"

namespace quillet::dav::testing {

class RadicaleSuite : public ::testing::Test {
 protected:
  static void startServer(RadicaleSettings settings = {});
  // Every test fails with `why` (after the skip when radicale is missing).
  static void failSetup(std::string why) { setupFailure_ = std::move(why); }
  static void TearDownTestSuite();
  void SetUp() override;

  static RadicaleServer& server() { return *server_; }
  // Options that log in as the server's user.
  static ConnectionOptions userOptions();
  // A new, empty address book named `name` under the user's home; its URL.
  std::string makeBook(const std::string& name);
  // Writes a card into `book` through `client` and expects discovery from
  // the server's root to find that one book.
  void expectWritesAndFindsOnly(CardDavClient& client, const std::string& book);

 private:
  static std::unique_ptr<RadicaleServer> server_;
  static std::string setupFailure_;
};

// A small vCard 3.0 with the given UID and formatted name.
std::string vcardText(const std::string& uid, const std::string& name);

}  // namespace quillet::dav::testing
