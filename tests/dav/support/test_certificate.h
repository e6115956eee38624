// A private certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, made by the openssl command in a folder of the
// caller's.
#pragma once

#include <string>

namespace quillet::dav::testing {

struct TestCertificate {
  std::string caFile;           // the authority's certificate, to trust
  std::string certificateFile;  // the server's
  std::string keyFile;          // the server's key
  std::string failure;          // empty when all was made
};

TestCertificate makeTestCertificate(const std::string& folder);

}  // namespace quillet::dav::testing
