/*
 * Turns HTTP answers and URL text into values, reporting failures through a DavStatus. An answer
 * passes the transport check, then the status code check, and only then is its body parsed.
 */
#include "dav/answers.h"

namespace quillet::dav {

DavStatus answerStatus(const HttpResponse& response) {
  if (!response.transport.ok()) return response.transport;
  return statusFromAnswer(response.code, response.body);
}

// Overwrites `status` on every call; a result comes back only when it is ok, the code is 207 and
// the body parses.
std::optional<Multistatus> readMultistatus(const HttpResponse& response, DavStatus& status) {
  status = answerStatus(response);
  if (!status.ok()) return std::nullopt;
  if (response.code != 207) {
    status = {DavOutcome::BadResponse, response.code,
              "The server answered " + std::to_string(response.code) + " where a WebDAV multistatus was expected"};
    return std::nullopt;
  }
  std::string reason;
  std::optional<Multistatus> multistatus = parseMultistatus(response.body, &reason);
  if (!multistatus) status = {DavOutcome::BadResponse, response.code, "The server's answer is unreadable: " + reason};
  return multistatus;
}

std::optional<Url> callerUrl(std::string_view text, DavStatus& status) {
  std::string reason;
  std::optional<Url> url = parseUrl(text, &reason);
  // On success `status` keeps its earlier value, so the returned optional tells whether the URL
  // was usable.
  if (!url) status = {DavOutcome::BadUrl, 0, "Not a usable server URL: " + reason};
  return url;
}

std::string trimmedCopy(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text must leave here, since substr would throw with npos as its start.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace quillet::dav
