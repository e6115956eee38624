// How the client reaches a server: credentials, trust, time limits, which
// redirects it follows, and the caller's progress and cancel callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillet::dav {

struct TransferProgress {
  std::int64_t bytesSent = 0;
  std::int64_t bytesToSend = 0;  // 0 when not known
  std::int64_t bytesReceived = 0;
  std::int64_t bytesToReceive = 0;  // 0 when not known
};

struct ConnectionOptions {
  // Basic authentication when `user` is not empty. The password is sent over
  // HTTPS, and over plain HTTP only to this machine (loopback): anything else
  // would put it on the network in clear text.
  std::string user;
  std::string password;

  // A PEM file of certificates to trust besides the system's (a private CA).
  // Certificates are always verified; there is no way to turn that off.
  std::string caFile;

  // A connection that is not made within `connectTimeoutSeconds`, or on
  // which no byte moves either way for `stallTimeoutSeconds`, fails, so a
  // hanging server is noticed in seconds rather than never. A slow server
  // that keeps sending is not cut off.
  long connectTimeoutSeconds = 10;
  long stallTimeoutSeconds = 20;

  // Asked before following a redirect to another scheme, host or port, with
  // the new URL; a redirect it declines (or every one, when it is not set)
  // fails with the new host named. Redirects within one origin are followed.
  std::function<bool(std::string_view newUrl)> acceptRedirect;

  // Called while a request runs (at least once a second), with the bytes of
  // that request; returning false cancels the operation.
  std::function<bool(const TransferProgress&)> progress;
};

}  // namespace quillet::dav
