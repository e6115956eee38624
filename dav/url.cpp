/*
 * Parses, resolves, compares and builds the http and https URLs the client works with. parseUrl
 * normalises what it reads: scheme and host in lower case, the path encoded and free of dot
 * segments, the fragment dropped. The comparing functions rely on that form. Paths stay encoded
 * inside a Url and are decoded only after being split into segments, so an encoded slash never
 * turns into a separator.
 */
#include "dav/url.h"

#include <charconv>

#include "base/ascii.h"

namespace quillet::dav {
namespace {

// Returns -1 for anything but a hex digit. 'F' is lowered to 'f' and gives 5 + 10 = 15.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = base::asciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The ranges are spelled out so that the result does not depend on the locale, as isalnum would.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// `text` with every byte but the unreserved ones and those in `kept` as %XX.
std::string encodeExcept(std::string_view text, std::string_view kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // char may be signed; without the cast a byte above 0x7F could give a negative index into
    // kHex. Byte 0xC3 splits into 12 and 3 and is written as %C3.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || kept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// A path as typed may hold blanks and other bytes a URL cannot carry; they
// are encoded, and what is encoded already stays as it is.
std::string encodePathBytes(std::string_view path) { return encodeExcept(path, "/%!$&'()*+,;=:@"); }

// Removes "." and ".." segments of an absolute path, keeping a trailing "/".
std::string removeDotSegments(std::string_view path) {
  // Works as a stack of segments: "/a/b/../c" pushes a and b, pops b, pushes c and gives "/a/c".
  // The views point into `path`.
  std::vector<std::string_view> kept;
  // Skips the leading "/", which the caller must make sure is there.
  std::size_t start = 1;
  bool trailing = false;
  // Using <= lets a path that ends in "/" yield one last empty segment, which writes that slash
  // back: "/a/" stays "/a/".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    trailing = segment == "." || segment == "..";
    if (segment == "..") {
      // A ".." at the root has nothing to remove and is dropped, so "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (std::string_view s : kept) out += "/" + std::string(s);
  // A path that ends in a dot segment names a directory, so "/a/b/.." becomes "/a/" and not "/a".
  if (out.empty() || trailing) out += "/";
  return out;
}

// Returns void so that callers can write the reason and their failure value in one return
// statement with the comma operator. `reason` may be null.
void fail(std::string* reason, std::string_view text) {
  if (reason) *reason = std::string(text);
}

// "host", "host:port", "[v6]" or "[v6]:port" into `url`.
bool parseAuthority(std::string_view authority, Url& url, std::string* reason) {
  std::string_view host = authority;
  std::string_view port;
  // Brackets are handled first because the colons within an IPv6 address would otherwise be taken
  // for the one before the port. "[::1]:8443" gives host "::1" and port "8443".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail(reason, "the IPv6 address has no closing bracket"), false;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return fail(reason, "unexpected text after the IPv6 address"), false;
      port = authority.substr(close + 2);
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return fail(reason, "the URL names no host"), false;
  // Stored without brackets and in lower case; origin() puts the brackets back, and sameOrigin can
  // compare hosts directly.
  url.host = base::lowerAscii(host);
  // An empty port, as in "host:", is accepted and leaves url.port as it was.
  if (!port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Comparing `end` refuses trailing text such as "80x", which from_chars alone would accept as
    // 80.
    if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return fail(reason, "the port is not a number from 1 to 65535"), false;
    url.port = value;
  }
  return true;
}

}  // namespace

std::string Url::origin() const {
  std::string text = scheme + "://";
  // Only an IPv6 address contains a colon here, and without brackets its colons would run into the
  // port.
  text += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 0) text += ":" + std::to_string(port);
  return text;
}

std::string Url::toString() const { return origin() + path + (query.empty() ? "" : "?" + query); }

std::optional<Url> parseUrl(std::string_view text, std::string* reason) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos)
    return fail(reason, "the URL does not begin with http:// or https://"), std::nullopt;
  Url url;
  url.scheme = base::lowerAscii(text.substr(0, colon));
  if (url.scheme != "http" && url.scheme != "https")
    return fail(reason, "the URL does not begin with http:// or https://"), std::nullopt;
  std::string_view rest = text.substr(colon + 3);
  // The fragment goes first, so that a "/", "?" or "@" in it cannot affect the splitting below.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t pathStart = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, pathStart);
  // Only the part before the path is searched, so an "@" within a path or query is still allowed.
  if (authority.find('@') != std::string_view::npos)
    return fail(reason, "the URL holds a user name or password; give them separately"), std::nullopt;
  if (!parseAuthority(authority, url, reason)) return std::nullopt;
  std::string_view pathAndQuery = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
  if (const std::size_t q = pathAndQuery.find('?'); q != std::string_view::npos) {
    url.query = std::string(pathAndQuery.substr(q + 1));
    pathAndQuery = pathAndQuery.substr(0, q);
  }
  // A path that is not empty begins with "/" at this point, as removeDotSegments requires.
  url.path = pathAndQuery.empty() ? "/" : removeDotSegments(encodePathBytes(pathAndQuery));
  return url;
}

// Turns an href from a server into a full URL. Only the two forms that name a host go through
// parseUrl and can fail; the others start from a copy of `base`.
std::optional<Url> resolveHref(const Url& base, std::string_view href) {
  if (href.find("://") != std::string_view::npos && href.find("://") < href.find('/')) return parseUrl(href);
  if (href.starts_with("//")) return parseUrl(base.scheme + ":" + std::string(href));
  Url url = base;
  url.query.clear();
  if (const std::size_t hash = href.find('#'); hash != std::string_view::npos) href = href.substr(0, hash);
  if (const std::size_t q = href.find('?'); q != std::string_view::npos) {
    url.query = std::string(href.substr(q + 1));
    href = href.substr(0, q);
  }
  if (href.empty()) {
    // An empty href, or one with only a fragment, means the base itself, so its query is restored.
    // "?x=1" keeps the base path with the new query.
    if (url.query.empty()) url.query = base.query;
    return url;
  }
  if (href.front() == '/') {
    url.path = removeDotSegments(encodePathBytes(href));
  } else {
    // Everything up to the last slash: "a.vcf" against "/dav/books/" gives "/dav/books/a.vcf", but
    // against "/dav/books" it gives "/dav/a.vcf".
    const std::string directory = base.path.substr(0, base.path.rfind('/') + 1);
    url.path = removeDotSegments(directory + encodePathBytes(href));
  }
  return url;
}

// Plain comparison is enough because parseUrl has lowered scheme and host; a Url filled in by hand
// must follow the same form.
bool sameOrigin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effectivePort() == b.effectivePort();
}

// Judges the text alone and looks nothing up, so another name that resolves to this machine gives
// false.
bool isLoopbackHost(std::string_view host) {
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  if (base::equalsIgnoringCase(host, "localhost") || host == "::1") return true;
  // A dotted IPv4 address whose first number is 127.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (c < '0' || c > '9')
      return false;
  }
  return dots == 3;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands instead of being an error.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      // Together with the loop's own step this passes the whole escape, so decoded output is not
      // decoded again: "%2541" gives "%41".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Takes a raw name. "/" becomes %2F, so the name stays one segment, and "%" is encoded too, so an
// encoded name would be encoded twice.
std::string percentEncodeSegment(std::string_view segment) { return encodeExcept(segment, "@"); }

std::vector<std::string> pathSegments(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Splitting comes before decoding, so "a%2Fb" is one segment holding a slash. Empty segments
    // are left out, which makes "/a//b/" equal to "/a/b".
    if (end > start) segments.push_back(percentDecode(path.substr(start, end - start)));
    start = end + 1;
  }
  return segments;
}

// Ignores differences in encoding and trailing slashes, so "/dav/%41" and "/dav/A/" match; letter
// case still counts.
bool samePath(std::string_view a, std::string_view b) { return pathSegments(a) == pathSegments(b); }

std::optional<std::string> memberName(std::string_view collection, std::string_view member) {
  const std::vector<std::string> outer = pathSegments(collection);
  std::vector<std::string> inner = pathSegments(member);
  // The size check must come first, since std::equal reads as many elements of `inner` as `outer`
  // has. The collection itself and anything deeper than one level give nullopt; for "/dav/b/" and
  // "/dav/b/x%20y.vcf" the result is "x y.vcf".
  if (inner.size() != outer.size() + 1 || !std::equal(outer.begin(), outer.end(), inner.begin())) return std::nullopt;
  return std::move(inner.back());
}

// The counterpart of memberName: takes the decoded name and encodes it again.
Url memberUrl(const Url& collection, std::string_view name) {
  Url url = collection;
  url.query.clear();
  // Without the slash the name would be glued to the collection's last segment.
  if (!url.path.ends_with('/')) url.path += '/';
  url.path += percentEncodeSegment(name);
  return url;
}

}  // namespace quillet::dav
