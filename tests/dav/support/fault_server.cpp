/*
 * Runs a loopback HTTP server whose single thread accepts a connection, reads one request, picks
 * an answer by path and closes the connection. The helpers build heads and XML bodies as plain
 * strings, and a head's Content-Length is given apart from the body, which lets some paths promise
 * more than they send. The thread and the destructor share stopping_, so the waiting loops poll it
 * and never block for good. Because connections are served in turn, a slow path holds up the next
 * client.
 */
#include "tests/dav/support/fault_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillet::dav::testing {
namespace {

// The longest single wait before a loop looks at stopping_ again, and also the pause between the
// pieces of /trickle/.
constexpr int kPollMilliseconds = 50;

// send may take only part of the data, hence the loop. With MSG_NOSIGNAL a client that has already
// hung up causes an error return and not a SIGPIPE that would end the test process.
void sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The request's first line and headers, and as much of the body as its
// Content-Length says.
std::string readRequest(int fd) {
  std::string request;
  char buffer[4096];
  // npos means the body length is not known yet; it is worked out once, when the end of the head
  // has arrived.
  std::size_t bodyWanted = std::string::npos;
  for (;;) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    if (headEnd != std::string::npos && bodyWanted == std::string::npos) {
      // A match beyond headEnd would lie in the body and is ignored. The 16 skips "Content-Length:
      // ", and stoul stops at the carriage return after the digits.
      const std::size_t length = request.find("Content-Length: ");
      bodyWanted = length != std::string::npos && length < headEnd ? std::stoul(request.substr(length + 16)) : 0;
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd at 100 and a body of 20, the request is
    // complete at 124 bytes. Testing this before recv matters, as the client then sends nothing
    // more and recv would block.
    if (headEnd != std::string::npos && request.size() >= headEnd + 4 + bodyWanted) return request;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return request;
    request.append(buffer, static_cast<std::size_t>(n));
  }
}

// Each header in extra must bring its own line end, because the "\r\n" after it closes the head.
std::string answerHead(const std::string& status, std::size_t length, const std::string& extra = "") {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: application/xml; charset=utf-8\r\nContent-Length: " + std::to_string(length) +
         "\r\nConnection: close\r\n" + extra + "\r\n";
}

// The home's answer names the book the way a server behind a proxy does: an
// absolute href with the server's inside host name.
std::string bookAnswer(const std::string& path) {
  const std::string href = path == "/landed/home/" ? "http://internal.example:5232" + path : path;
  return "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><response>"
         "<href>" +
         href +
         "</href><propstat><prop><resourcetype><collection/><C:addressbook/></resourcetype>"
         "<displayname>Landed</displayname><C:addressbook-home-set><href>/landed/home/</href>"
         "</C:addressbook-home-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
         "</multistatus>";
}

// Returns a bare response element, which the caller has to wrap in a multistatus.
std::string okEtag(const std::string& href, const std::string& etag) {
  return "<response><href>" + href + "</href><propstat><prop><getetag>\"" + etag +
         "\"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response>";
}

// The port is needed for the href that names this server in full. "b%20c.vcf" is the encoded form
// of the name "b c.vcf".
std::string partialSyncAnswer(int port) {
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  return "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><sync-token>http://fault/sync/2</sync-token>" +
         okEtag("a.vcf", "ea") + okEtag(self + "/partial/book/b%20c.vcf", "eb") +
         "<response><href>/partial/book/gone.vcf</href><status>HTTP/1.1 404 Not Found</status></response>" +
         okEtag("/elsewhere/x.vcf", "ex") + okEtag("http://internal.example:5232/partial/book/proxied.vcf", "ep") +
         "<response><href>/partial/book/</href><status>HTTP/1.1 507 Insufficient Storage</status></response>"
         "</multistatus>";
}

}  // namespace

FaultServer::FaultServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays zero, so bind lets the system pick a free one, and getsockname then reads back
  // which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  listen(listener_, 8);
  // Started last, since serve uses listener_ and answers contain port_.
  thread_ = std::thread([this] { serve(); });
}

// The order matters: the flag lets serve leave its loop, join waits for that, and only then is the
// listener closed, so the thread never polls a closed descriptor.
FaultServer::~FaultServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string FaultServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FaultServer::serve() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    // Waiting with a time limit before accept keeps the thread from blocking there when no client
    // comes, which would leave the destructor stuck in join.
    if (poll(&wait, 1, kPollMilliseconds) <= 0) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    answer(connection);
    close(connection);
  }
}

void FaultServer::answer(int connection) {
  const std::string request = readRequest(connection);
  // For "GET /hang/x HTTP/1.1" the path starts at 4 and runs 7 characters to the next blank. If
  // the client sent nothing, npos + 1 wraps to 0, the path is empty and the 404 branch answers.
  const std::size_t pathStart = request.find(' ') + 1;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  if (path.starts_with("/error/")) {
    const std::string body = std::string("<html><body><h1>Error</h1><p>") + kErrorText + "</p></body></html>";
    sendAll(connection, answerHead("500 Internal Server Error", body.size()) + body);
  } else if (path.starts_with("/hang/")) {
    // Ends when the client closes its side or the server is being destroyed. Bytes that still
    // arrive are read and dropped.
    while (!stopping_) {
      pollfd wait{connection, POLLIN, 0};
      if (poll(&wait, 1, kPollMilliseconds) > 0) {
        char byte;
        if (recv(connection, &byte, 1, 0) <= 0) return;  // the client gave up
      }
    }
  } else if (path.starts_with("/drop/")) {
    const std::string body = bookAnswer(path);
    // The head announces the full length but only half the body follows; serve then closes the
    // connection, so the client sees it end early.
    sendAll(connection, answerHead("207 Multi-Status", body.size()) + body.substr(0, body.size() / 2));
  } else if (path.starts_with("/trickle/")) {
    // Promises 100000 bytes, but the loop sends at most 200 times 16, or 3200, over about ten
    // seconds. A client that waits for the full body runs into its own time limit or the early
    // close.
    sendAll(connection, answerHead("207 Multi-Status", 100000));
    for (int i = 0; i < 200 && !stopping_; ++i) {
      sendAll(connection, std::string(16, ' '));
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
  } else if (path.starts_with("/away/")) {
    // Dropping the 6 characters of "/away/" keeps the rest, so /away/home/ leads to /landed/home/.
    const std::string location = "http://localhost:" + std::to_string(port_) + "/landed/" + path.substr(6);
    sendAll(connection, answerHead("301 Moved Permanently", 0, "Location: " + location + "\r\n"));
  } else if (path.starts_with("/pointing/")) {
    const std::string body =
        "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response><href>" + path +
        "</href><propstat><prop><current-user-principal><href>http://localhost:" + std::to_string(port_) +
        "/landed/principal/</href></current-user-principal></prop><status>HTTP/1.1 200 OK</status></propstat>"
        "</response></multistatus>";
    sendAll(connection, answerHead("207 Multi-Status", body.size()) + body);
  } else if (path == "/nosync/book/") {
    // The same path answers by method: a REPORT is refused with a body that is not a DAV error,
    // and other methods get the listing of the book and x.vcf.
    if (request.starts_with("REPORT ")) {
      const std::string body = "<html><body>Reports are not supported</body></html>";
      sendAll(connection, answerHead("403 Forbidden", body.size()) + body);
    } else {
      const std::string body = "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\">" + okEtag(path, "eb") +
                               okEtag(path + "x.vcf", "ex") + "</multistatus>";
      sendAll(connection, answerHead("207 Multi-Status", body.size()) + body);
    }
  } else if (path.starts_with("/outward/")) {
    sendAll(connection, answerHead("301 Moved Permanently", 0, "Location: http://192.0.2.1/book/\r\n"));
  } else if (path == "/partial/book/") {
    const std::string body = partialSyncAnswer(port_);
    sendAll(connection, answerHead("207 Multi-Status", body.size()) + body);
  } else if (path.starts_with("/landed/")) {
    const std::string body = bookAnswer(path);
    sendAll(connection, answerHead("207 Multi-Status", body.size()) + body);
  } else {
    sendAll(connection, answerHead("404 Not Found", 0));
  }
}

}  // namespace quillet::dav::testing
