// quillet-tool sync against Radicale with a password: two card files kept
// in step from the command line, the address book kept after the first
// sync, a dry run that changes nothing, and the refusals (a password on the
// command line or in a file others may read, no URL the first time, a card
// file open elsewhere, a redirect to another host), none of which prints
// the password.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/dav/support/fault_server.h"
#include "tests/dav/support/radicale_suite.h"
#include "tests/dav/support/test_certificate.h"
#include "tests/support/card_file_fixture.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

using dav::testing::RadicaleServer;

// Drives quillet-tool sync as a separate process against a Radicale server that asks for a
// password, and checks the result from both ends: the tool's status and messages, and what a
// CardDAV client of the test's own finds in the address book. Each test works on card files in a
// scratch folder, with the password in a file only its owner may read. Tool runs go through one
// helper that also looks for the password in the output, so the check covers successes and
// refusals alike. A derived fixture repeats the setup over TLS with a certificate made for the
// suite.
class QuilletToolSync : public dav::testing::RadicaleSuite {
 protected:
  static void SetUpTestSuite() { startServer({.authenticate = true}); }
  void SetUp() override {
    RadicaleSuite::SetUp();
    setenv("XDG_STATE_HOME", dir.file("").c_str(), 1);
    // A password left in the environment of whoever runs the tests must not stand in for the one a
    // test passes.
    unsetenv("QUILLET_DAV_PASSWORD");
    passwordFile = dir.file("password");
    std::ofstream(passwordFile) << RadicaleServer::kPassword << "\n";
    // The tool refuses a password file that others may read, as a case below shows, so the mode
    // has to be narrowed before the first sync.
    chmod(passwordFile.c_str(), 0600);
  }

  // The password checks are EXPECTs, so a leak is reported and the caller still gets the result to
  // judge.
  RunResult tool(const std::vector<std::string>& args) {
    RunResult r = runTool("quillet-tool", args);
    EXPECT_EQ(r.out.find(RadicaleServer::kPassword), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(RadicaleServer::kPassword), std::string::npos) << r.err;
    return r;
  }
  // The words in more follow the card file directly, so a URL given first there lands in its place
  // as the second positional argument. Left empty, the run has no URL and depends on the one kept
  // in the card file.
  RunResult sync(const std::string& cardFile, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"sync", dir.file(cardFile)};
    args.insert(args.end(), more.begin(), more.end());
    for (const char* word : {"--user", RadicaleServer::kUser, "--password-file"}) args.push_back(word);
    args.push_back(passwordFile);
    return tool(args);
  }
  // Sorted so that two card files compare equal by their cards, whatever order each one lists them
  // in.
  std::vector<std::string> sortedList(const std::string& cardFile) {
    std::istringstream lines(tool({"list", dir.file(cardFile)}).out);
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Asks the server directly instead of trusting the tool's summary.
  std::size_t resources(const std::string& book) {
    dav::CardDavClient client(userOptions());
    return client.listEtags(book).resources.size();
  }

  Scratch dir;
  std::string passwordFile;
};

TEST_F(QuilletToolSync, TwoCardFilesInStepAndTheBookKeptAfterTheFirstSync) {
  const std::string book = makeBook("tool");
  ASSERT_EQ(tool({"new", dir.file("laptop.qlt")}).status, 0);
  ASSERT_EQ(tool({"sample", dir.file("laptop.qlt"), "25"}).status, 0);
  ASSERT_EQ(tool({"new", dir.file("desktop.qlt")}).status, 0);

  const RunResult dry = sync("laptop.qlt", {server().baseUrl() + "/", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("add on the server"), std::string::npos) << dry.out;
  // The output above promises additions, so an empty book shows that they were only announced.
  EXPECT_EQ(resources(book), 0u) << "a dry run writes nothing";

  // The server's root: discovery finds the user's one address book.
  const RunResult first = sync("laptop.qlt", {server().baseUrl() + "/"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("To the server: added 25, changed 0, deleted 0"), std::string::npos) << first.out;
  EXPECT_EQ(resources(book), 25u);

  // The password from the environment this time.
  setenv("QUILLET_DAV_PASSWORD", RadicaleServer::kPassword, 1);
  // Calls tool() because sync() would add --password-file, and then the environment variable would
  // not be what is tested.
  const RunResult other = tool({"sync", dir.file("desktop.qlt"), book, "--user", RadicaleServer::kUser});
  // Cleared before the ASSERT, which would otherwise leave the variable set when it ends the test
  // early.
  unsetenv("QUILLET_DAV_PASSWORD");
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_NE(other.out.find("From the server: added 25, changed 0, deleted 0"), std::string::npos) << other.out;
  EXPECT_EQ(sortedList("desktop.qlt"), sortedList("laptop.qlt"));

  // No URL: the one kept.
  const RunResult again = sync("laptop.qlt");
  ASSERT_EQ(again.status, 0) << again.err;
  // Zero in both directions: the 25 cards this file sent are recognised as its own and not brought
  // back as new ones, and the second card file's sync left nothing to fetch.
  EXPECT_NE(again.out.find("From the server: added 0, changed 0, deleted 0"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("To the server: added 0, changed 0, deleted 0"), std::string::npos) << again.out;
}

TEST_F(QuilletToolSync, RefusalsTouchNeitherSide) {
  const std::string book = makeBook("refusals");
  dav::testing::FaultServer faults;
  ASSERT_EQ(tool({"new", dir.file("cards.qlt")}).status, 0);
  ASSERT_EQ(tool({"sample", dir.file("cards.qlt"), "3"}).status, 0);
  const std::string openFile = dir.file("open.qlt");
  ASSERT_EQ(tool({"new", openFile}).status, 0);
  quillet::testing::TestFile inTheProgram(openFile);
  // Stays open for the whole test, so the case that syncs this file meets it while it is held.
  ASSERT_EQ(inTheProgram.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  const std::string readable = dir.file("readable");
  std::ofstream(readable) << RadicaleServer::kPassword << "\n";
  chmod(readable.c_str(), 0644);
  const std::string user = RadicaleServer::kUser;

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 2 is for command lines refused as they stand, status 1 for runs that fail on what they
  // meet: a file's mode, a file in use, or the server's answer.
  const std::vector<Case> cases = {
      {"a password on the command line",
       {"sync", dir.file("cards.qlt"), book, "--user", user, "--password", RadicaleServer::kPassword}, 2,
       "never taken from the command line"},
      {"a password file others may read", {"sync", dir.file("cards.qlt"), book, "--user", user, "--password-file", readable},
       1, "chmod 600"},
      {"a merge of what a dry run would bring",
       {"sync", dir.file("cards.qlt"), book, "--dry-run", "--merge-duplicates"}, 2, "not with --dry-run"},
      {"no URL the first time", {"sync", dir.file("cards.qlt"), "--user", user, "--password-file", passwordFile}, 2,
       "no URL"},
      {"a card file open in the program", {"sync", openFile, book, "--user", user, "--password-file", passwordFile}, 1,
       "32"},
      {"a redirect to another host", {"sync", dir.file("cards.qlt"), faults.url("/away/book/")}, 1, "localhost"},
      {"a wrong password",
       {"sync", dir.file("cards.qlt"), book, "--user", user, "--password-file", dir.file("wrong")}, 1, "401"},
  };
  std::ofstream(dir.file("wrong")) << "not the password\n";
  // Owner-only, so that this case gets past the check of the file's mode and fails on the server's
  // 401 instead.
  chmod(dir.file("wrong").c_str(), 0600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Checked after each case, so a refusal that wrote to the book is reported under its own name.
    EXPECT_EQ(resources(book), 0u);
  }
  // Nothing kept: the first sync still needs its URL.
  EXPECT_EQ(sync("cards.qlt").status, 2);
}

// Over TLS with a private authority's certificate: trusted through
// --ca-file, refused without it.
class QuilletToolSyncTls : public QuilletToolSync {
 protected:
  // Hides the base fixture's function of the same name, so this suite starts only the TLS server.
  // The certificate comes first because the server is started with its files; if making it fails,
  // the suite is marked failed with that reason and no server is started.
  static void SetUpTestSuite() {
    if (!RadicaleServer::installed()) return;
    certificate_ = dav::testing::makeTestCertificate(folder_.path());
    if (!certificate_.failure.empty()) return failSetup(certificate_.failure);
    startServer(
        {.authenticate = true, .certificateFile = certificate_.certificateFile, .keyFile = certificate_.keyFile});
  }
  // Static because SetUpTestSuite fills the certificate into it before any fixture object exists.
  static dav::testing::TempFolder folder_;
  static dav::testing::TestCertificate certificate_;
};
dav::testing::TempFolder QuilletToolSyncTls::folder_;
dav::testing::TestCertificate QuilletToolSyncTls::certificate_;

TEST_F(QuilletToolSyncTls, TheServerIsTrustedThroughTheCaFileOnly) {
  // The first eight characters are the scheme; over plain HTTP the rest would say nothing about
  // certificates.
  ASSERT_EQ(server().baseUrl().substr(0, 8), "https://");
  dav::ConnectionOptions trusted = userOptions();
  trusted.caFile = certificate_.caFile;
  const std::string book = server().baseUrl() + "/" + RadicaleServer::kUser + "/secure/";
  ASSERT_TRUE(dav::CardDavClient(trusted).makeAddressBook(book, "Secure").ok());
  ASSERT_EQ(tool({"new", dir.file("cards.qlt")}).status, 0);
  ASSERT_EQ(tool({"sample", dir.file("cards.qlt"), "4"}).status, 0);

  // Goes before the trusted run with the same card file and book, so the missing --ca-file is the
  // one difference between them.
  const RunResult refused = sync("cards.qlt", {book});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("certificate"), std::string::npos) << refused.err;
  const RunResult done = sync("cards.qlt", {book, "--ca-file", certificate_.caFile});
  ASSERT_EQ(done.status, 0) << done.err;
  // All four cards are still to be sent, so the refused run had delivered none of them.
  EXPECT_NE(done.out.find("To the server: added 4"), std::string::npos) << done.out;
  // Uses the client options that carry the CA file; resources() connects with plain userOptions().
  EXPECT_EQ(dav::CardDavClient(trusted).listEtags(book).resources.size(), 4u);
}

}  // namespace
}  // namespace quillet::tools_test
