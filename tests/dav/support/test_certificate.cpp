/*
 * Runs openssl three times in the caller's folder: a self-signed authority, a server key with its
 * signing request, then the request signed by that authority. The first command that fails stops
 * the chain and sets the failure text; the paths are filled in either way.
 */
#include "tests/dav/support/test_certificate.h"

#include <cstdlib>
#include <fstream>

namespace quillet::dav::testing {
namespace {

// Elliptic-curve keys: made in milliseconds where RSA takes a while.
constexpr const char* kKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TestCertificate makeTestCertificate(const std::string& folder) {
  TestCertificate made{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key", {}};
  // Opens a quote that each use closes after the file name, as in '/tmp/x/ca.key', so a folder
  // with spaces stays one shell word.
  const std::string q = "'" + folder + "/";
  std::ofstream(folder + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n";
  const bool ok = run(std::string("openssl req -x509 ") + kKey + " -keyout " + q + "ca.key' -out " + q +
                      "ca.pem' -days 2 -subj '/CN=Quillet Test CA'") &&
                  run(std::string("openssl req ") + kKey + " -keyout " + q + "server.key' -out " + q +
                      "server.csr' -subj '/CN=127.0.0.1'") &&
                  run("openssl x509 -req -in " + q + "server.csr' -CA " + q + "ca.pem' -CAkey " + q +
                      "ca.key' -CAcreateserial -out " + q + "server.pem' -days 2 -extfile " + q + "server.ext'");
  if (!ok) made.failure = "openssl could not make the test certificate";
  return made;
}

}  // namespace quillet::dav::testing
