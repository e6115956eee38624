// HTTP(S) URLs and the hrefs in a server's answers. A path is kept as the
// server wrote it (percent-encoded); comparisons split it into segments and
// decode each, so "/a%20b/" and "/a b/" and "/a%20b" name one collection, and
// an encoded "/" inside a segment stays inside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::dav {

struct Url {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // lower case; an IPv6 address without its brackets
  int port = 0;        // the explicit port, 0 for the scheme's own
  std::string path;    // percent-encoded, starts with "/"
  std::string query;   // without the "?", empty when none

  int effectivePort() const { return port != 0 ? port : (scheme == "https" ? 443 : 80); }
  // scheme://host[:port]
  std::string origin() const;
  std::string toString() const;
};

// Parses an absolute http or https URL. Refuses other schemes, a missing
// host, a bad port and user info ("user:password@host": credentials never
// travel in a URL, where they would show in every message), with a reason
// that does not repeat the user info.
std::optional<Url> parseUrl(std::string_view text, std::string* reason = nullptr);

// `href` as a server may write it (absolute, "//host/...", "/path" or
// relative) resolved against `base`, dot segments removed.
std::optional<Url> resolveHref(const Url& base, std::string_view href);

// True when both name the same scheme, host and port.
bool sameOrigin(const Url& a, const Url& b);

// True for names and addresses that never leave this machine: "localhost",
// 127.0.0.0/8 and ::1.
bool isLoopbackHost(std::string_view host);

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// One path segment percent-encoded: unreserved characters stay, "@" too,
// every other byte becomes %XX.
std::string percentEncodeSegment(std::string_view segment);

// The decoded segments of a path; empty segments (from "//" or a trailing
// "/") are dropped.
std::vector<std::string> pathSegments(std::string_view path);

// True when the two paths name the same resource or collection.
bool samePath(std::string_view a, std::string_view b);

// When `member` is directly inside `collection`, the member's decoded name;
// nothing for the collection itself or anything else.
std::optional<std::string> memberName(std::string_view collection, std::string_view member);

// `collection`'s URL with its path ending in "/" and `name` appended as one
// encoded segment.
Url memberUrl(const Url& collection, std::string_view name);

}  // namespace quillet::dav
