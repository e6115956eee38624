// Debian's Radicale started for a test: on 127.0.0.1 at a free port, with a
// storage folder of its own, without authentication or with an htpasswd
// file, over plain HTTP or TLS. Stopped and its folder removed by the
// destructor. Tests that need it skip, saying why, when radicale is not
// installed.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/dav/support/temp_folder.h"

namespace quillet::dav::testing {

struct RadicaleSettings {
  bool authenticate = false;    // htpasswd with one user, kUser / kPassword
  std::string certificateFile;  // TLS when set, with keyFile
  std::string keyFile;
  // Requests with a larger body are refused (413); 0 keeps Radicale's own.
  int maxContentLength = 0;
};

class RadicaleServer {
 public:
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "correct horse 42";

  static bool installed();

  explicit RadicaleServer(RadicaleSettings settings = {});
  ~RadicaleServer();
  RadicaleServer(const RadicaleServer&) = delete;
  RadicaleServer& operator=(const RadicaleServer&) = delete;

  // Empty when the server answers; otherwise why it does not, with its log.
  const std::string& failure() const { return failure_; }
  // "http://127.0.0.1:PORT" (https with TLS), without a trailing "/".
  std::string baseUrl() const;
  // The storage folder, for tests that look at what the server keeps.
  std::string storageFolder() const { return folder_.file("storage"); }

 private:
  TempFolder folder_;
  RadicaleSettings settings_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace quillet::dav::testing
