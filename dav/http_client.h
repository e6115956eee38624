// One HTTP/1.1 exchange at a time over libcurl, with the connection kept for
// the next. It applies ConnectionOptions: verified TLS, Basic authentication
// only where it is safe, bounded time-outs, redirects checked hop by hop, the
// progress callback, and a limit on the size of an answer.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dav/connection_options.h"
#include "dav/dav_status.h"
#include "dav/url.h"

namespace quillet::dav {

struct HttpRequest {
  std::string method;
  Url url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  // Ok for any answer that came (whatever its code); otherwise why none did.
  DavStatus transport;
  int code = 0;
  std::string body;
  std::string etag;  // as the server wrote it, quotes included; empty when none
  std::string contentType;
  Url finalUrl;  // where the answer came from, after redirects
};

class HttpClient {
 public:
  explicit HttpClient(ConnectionOptions options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpResponse send(const HttpRequest& request);

  // True when a move from `from` to `to` stays in one origin, or the
  // caller's acceptRedirect accepts the new one. Redirects and the places a
  // server names for the user's principal and address books go through it.
  bool mayMove(const Url& from, const Url& to) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillet::dav
