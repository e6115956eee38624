// Reading a WebDAV answer: a 207 multistatus (PROPFIND, sync-collection and
// multiget REPORTs) and a DAV:error body (a failed precondition). Elements are
// matched by namespace URI and local name, whatever prefixes the server uses.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::dav {

inline constexpr std::string_view kDavNamespace = "DAV:";
inline constexpr std::string_view kCardDavNamespace = "urn:ietf:params:xml:ns:carddav";

// An element of a property's value, copied out of the parsed document.
struct XmlElement {
  std::string ns;
  std::string name;
  std::string text;  // the element's own text, concatenated
  std::map<std::string, std::string> attributes;
  std::vector<XmlElement> children;

  bool is(std::string_view elementNs, std::string_view elementName) const {
    return ns == elementNs && name == elementName;
  }
  const XmlElement* child(std::string_view childNs, std::string_view childName) const;
};

// One DAV:response: its href, the status of the response as a whole (sync-
// collection's removed members, multiget's missing ones) and the properties
// found (their propstat status was 2xx).
struct DavResponse {
  std::string href;
  int status = 0;  // 0 when the response gives its status per property
  std::vector<XmlElement> properties;

  const XmlElement* property(std::string_view ns, std::string_view name) const;
  // The text of a found property, or nothing when it was not found.
  std::optional<std::string> propertyText(std::string_view ns, std::string_view name) const;
};

struct Multistatus {
  std::vector<DavResponse> responses;
  std::string syncToken;  // sync-collection's new token; empty for other answers
};

// Parses a multistatus body. On failure returns nothing and says why in
// `reason`. Entities are not expanded and nothing is fetched from the network.
std::optional<Multistatus> parseMultistatus(std::string_view body, std::string* reason = nullptr);

// True when `body` is a DAV:error naming the precondition `ns`:`name`
// (RFC 4918 section 16), such as DAV:valid-sync-token.
bool isDavErrorWith(std::string_view body, std::string_view ns, std::string_view name);

// The code of a status line "HTTP/1.1 404 Not Found"; 0 when unreadable.
int statusLineCode(std::string_view line);

}  // namespace quillet::dav
