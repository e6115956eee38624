/*
 * Turns an HTTP code and the body sent with it into a DavStatus. statusFromAnswer takes the
 * outcome from outcomeForHttpStatus and, for anything but a 2xx, adds a message with the words
 * serverWords finds in the body. Outcomes without an HTTP code of their own, such as TimedOut or
 * InvalidSyncToken, are set elsewhere and only named here.
 */
#include "dav/dav_status.h"

#include "base/utf8.h"

namespace quillet::dav {
namespace {

// Enough of the server's explanation to show in one message line; a server
// that answers with a whole HTML page must not fill the summary.
constexpr std::size_t kServerMessageBytes = 200;

// The server's body as one line of plain text: markup dropped, runs of
// white space and control characters made one blank.
std::string serverWords(std::string_view body) {
  // For example, "<h1>Not  found</h1>" gives "Not found". A blank is only noted when met and
  // written before the next visible character, so none stands at the start or the end.
  std::string words;
  bool inTag = false;
  bool blank = false;
  for (char c : body) {
    if (c == '<') inTag = true;
    if (inTag) {
      if (c == '>') {
        inTag = false;
        // A tag separates words: "<p>No</p><p>access</p>" becomes "No access".
        blank = true;
      }
      continue;
    }
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed and be taken
    // for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !words.empty()) words += ' ';
    blank = false;
    words += c;
    // Stops once past the limit, which also marks the text as cut: exactly 200 bytes get no dots.
    if (words.size() > kServerMessageBytes) break;
  }
  if (words.size() > kServerMessageBytes) words = std::string(base::utf8Prefix(words, kServerMessageBytes)) + "...";
  return words;
}

}  // namespace

std::string_view outcomeName(DavOutcome outcome) {
  switch (outcome) {
    case DavOutcome::Ok: return "ok";
    case DavOutcome::PreconditionFailed: return "precondition failed";
    case DavOutcome::NotFound: return "not found";
    case DavOutcome::InvalidSyncToken: return "sync token no longer valid";
    case DavOutcome::AuthenticationFailed: return "authentication failed";
    case DavOutcome::Forbidden: return "forbidden";
    case DavOutcome::HttpError: return "server error";
    case DavOutcome::BadResponse: return "unreadable answer";
    case DavOutcome::BadUrl: return "unusable URL";
    case DavOutcome::InsecureRefused: return "insecure connection refused";
    case DavOutcome::RedirectRefused: return "redirect refused";
    case DavOutcome::ConnectFailed: return "cannot connect";
    case DavOutcome::TimedOut: return "timed out";
    case DavOutcome::ConnectionLost: return "connection lost";
    case DavOutcome::TlsFailed: return "TLS failed";
    case DavOutcome::Cancelled: return "cancelled";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new outcome lacks a name.
  return "unknown";
}

DavOutcome outcomeForHttpStatus(int httpStatus) {
  // This includes 207. A 3xx that gets here falls through to HttpError.
  if (httpStatus >= 200 && httpStatus < 300) return DavOutcome::Ok;
  switch (httpStatus) {
    case 401: return DavOutcome::AuthenticationFailed;
    case 403: return DavOutcome::Forbidden;
    case 404:
    case 410: return DavOutcome::NotFound;
    case 412: return DavOutcome::PreconditionFailed;
    default: return DavOutcome::HttpError;
  }
}

DavStatus statusFromAnswer(int httpStatus, std::string_view body) {
  DavStatus status{outcomeForHttpStatus(httpStatus), httpStatus, {}};
  // A success keeps its code and an empty message.
  if (status.ok()) return status;
  status.message = "The server answered " + std::to_string(httpStatus);
  const std::string words = serverWords(body);
  if (!words.empty()) status.message += ": " + words;
  return status;
}

}  // namespace quillet::dav
