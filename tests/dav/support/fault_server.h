// A small HTTP server on 127.0.0.1 that misbehaves on purpose, one way per
// path:
//   /error/...     500 with a short explanation in the body
//   /hang/...      reads the request and never answers
//   /drop/...      a 207 whose body stops halfway, then the connection closes
//   /trickle/...   a large body sent a few bytes at a time
//   /away/...      301 to the same path under /landed/ on http://localhost:PORT
//                  (another host name for this machine)
//   /landed/...    a 207 naming the path an address book and /landed/home/
//                  its addressbook-home-set; /landed/home/ itself is named by
//                  an absolute href on a proxied server's inside host
//   /pointing/...  a 207 naming the principal http://localhost:PORT/landed/principal/
//   /outward/...   301 to plain http on 192.0.2.1 (off this machine)
//   /nosync/book/  an address book without sync-collection (REPORT is 403)
//                  holding x.vcf
//   /partial/book/ a sync-collection answer cut short (507 on the collection),
//                  its hrefs written relative, absolute, encoded, outside the
//                  collection and with a proxied server's inside host name
// Requests are served one connection at a time on a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace quillet::dav::testing {

class FaultServer {
 public:
  static constexpr const char* kErrorText = "Storage quota exceeded on this server";

  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // "http://127.0.0.1:PORT" + path.
  std::string url(const std::string& path) const;
  int port() const { return port_; }

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quillet::dav::testing
