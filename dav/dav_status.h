// The outcome of one CardDAV operation: what kind of result, the HTTP status
// when the server answered, and a message for the user. A message holds the
// server's own words (cut short) and never anything of the credentials.
#pragma once

#include <string>
#include <string_view>

namespace quillet::dav {

enum class DavOutcome {
  Ok,                    // a 2xx answer
  PreconditionFailed,    // 412: the ETag given is not the resource's (or, for a new one, it exists)
  NotFound,              // 404 or 410
  InvalidSyncToken,      // the server no longer knows the sync token: list the ETags in full
  AuthenticationFailed,  // 401: wrong user name or password
  Forbidden,             // 403 for any other reason
  HttpError,             // any other status the operation does not expect
  BadResponse,           // an answer that is not the WebDAV XML asked for, or too large
  BadUrl,                // a URL that cannot be used (scheme, user info in it)
  InsecureRefused,       // a password would travel unencrypted to another machine
  RedirectRefused,       // a redirect to another scheme or host the caller did not accept
  ConnectFailed,         // no such host, refused, unreachable
  TimedOut,              // no connection in time, or the server stopped sending
  ConnectionLost,        // the connection dropped before the answer was complete
  TlsFailed,             // the certificate is not trusted or the handshake failed
  Cancelled,             // the caller's progress callback asked to stop
};

struct DavStatus {
  DavOutcome outcome = DavOutcome::Ok;
  int httpStatus = 0;  // 0 when no answer came
  std::string message;

  bool ok() const { return outcome == DavOutcome::Ok; }
};

// A short English name of the outcome ("precondition failed").
std::string_view outcomeName(DavOutcome outcome);

// The outcome for an HTTP status the operation has no special meaning for.
DavOutcome outcomeForHttpStatus(int httpStatus);

// The status for a server's answer: the outcome of its code and a message
// with the code and up to a line of the server's body, tags and control
// characters taken out.
DavStatus statusFromAnswer(int httpStatus, std::string_view body);

}  // namespace quillet::dav
