// URLs and hrefs: parsing what a user types, resolving what a server writes
// (absolute, scheme-relative, absolute-path, relative), and comparing paths
// by their decoded segments.
#include "dav/url.h"

#include <gtest/gtest.h>

namespace quillet::dav {
namespace {

// Accepted texts are compared field by field with their normalized form, and each refused text
// must also yield a reason.
TEST(Url, ParsesHttpAndHttpsAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    std::string_view scheme, host;
    int port;
    std::string_view path;
  };
  // Port 0 stands for a text that names no port. Scheme and host come out in lower case while the
  // path keeps its case, and an IPv6 host loses its brackets. Dot segments are resolved, so
  // "/alice/../bob/./book/" becomes "/bob/book/". Spaces and raw UTF-8 bytes are encoded, but an
  // existing "%20" is not encoded twice.
  const Case accepted[] = {
      {"https://dav.example.org", "https", "dav.example.org", 0, "/"},
      {"HTTPS://Dav.Example.ORG:8443/Remote.php/dav/?x=1#f", "https", "dav.example.org", 8443, "/Remote.php/dav/"},
      {"http://127.0.0.1:5232/alice/../bob/./book/", "http", "127.0.0.1", 5232, "/bob/book/"},
      {"http://[::1]:5232/a", "http", "::1", 5232, "/a"},
      {"https://h/my book/\xC3\xA9/a%20b/", "https", "h", 0, "/my%20book/%C3%A9/a%20b/"},
  };
  for (const Case& c : accepted) {
    const std::optional<Url> url = parseUrl(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
  }
  // The brackets must return in the text form, or the colons of the address would run into the one
  // before the port.
  EXPECT_EQ(parseUrl("http://[::1]:5232/a")->toString(), "http://[::1]:5232/a");
  EXPECT_EQ(parseUrl("https://h/x?q=1")->toString(), "https://h/x?q=1");

  // In order: another scheme, no scheme, no host, port zero, a port above 65535, a port with a
  // letter in it, an unclosed bracket, and a user name with password.
  for (std::string_view refused : {"ftp://h/", "h/dav", "https://", "https://h:0/", "https://h:99999/", "https://h:8x/",
                                   "https://[::1/", "https://alice:secret@h/"}) {
    std::string reason;
    EXPECT_FALSE(parseUrl(refused, &reason)) << refused;
    EXPECT_FALSE(reason.empty()) << refused;
    // Only the last input contains this word: the reason may not quote the password back.
    EXPECT_EQ(reason.find("secret"), std::string::npos) << reason;
  }
}

TEST(Url, ResolvesEveryFormOfHref) {
  // The base path ends in "/", so "a.vcf" lands inside book and "../bob/" replaces it. Its query
  // shows which hrefs inherit it: just the empty one, which gives back the base itself.
  const Url base = *parseUrl("https://dav.example.org/dav/alice/book/?sort=1");
  struct Case {
    std::string_view href;
    std::string_view resolved;
  };
  const Case cases[] = {
      {"/dav/alice/book/a.vcf", "https://dav.example.org/dav/alice/book/a.vcf"},
      {"a.vcf", "https://dav.example.org/dav/alice/book/a.vcf"},
      {"../bob/", "https://dav.example.org/dav/alice/bob/"},
      {"https://other.example.org:444/x", "https://other.example.org:444/x"},
      {"//cdn.example.org/y", "https://cdn.example.org/y"},
      {"/dav/%7Ealice/", "https://dav.example.org/dav/%7Ealice/"},
      {"", "https://dav.example.org/dav/alice/book/?sort=1"},
      {"/dav/alice/my book.vcf", "https://dav.example.org/dav/alice/my%20book.vcf"},
  };
  for (const Case& c : cases) {
    const std::optional<Url> url = resolveHref(base, c.href);
    ASSERT_TRUE(url) << c.href;
    EXPECT_EQ(url->toString(), c.resolved) << c.href;
  }
}

// Paths are split at "/" before they are decoded, and empty segments don't count, so doubled and
// trailing slashes make no difference. Decoding first would turn "a%2Fb" into two segments and
// make it equal to "a/b".
TEST(Url, PathsCompareByDecodedSegments) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"/alice/my%20book/", "/alice/my book", true},
      {"/alice/%c3%a9t%C3%A9/", "/alice/\xC3\xA9t\xC3\xA9/", true},
      {"/alice//book/", "/alice/book/", true},
      {"/alice/a%2Fb/", "/alice/a/b/", false},  // an encoded slash stays inside its segment
      {"/alice/book/", "/alice/Book/", false},
      {"/alice/book/", "/alice/book/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(samePath(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Url, MemberNamesAreTheDecodedSegmentDirectlyInsideTheCollection) {
  struct Case {
    std::string_view member;
    std::optional<std::string> name;
  };
  // The collection itself, anything deeper than one level and anything in a sibling folder have no
  // member name. Decoding happens once: "100%25.vcf" gives "100%.vcf".
  const Case cases[] = {
      {"/dav/alice/book/a.vcf", "a.vcf"},
      {"/dav/alice/book/with%20space%2Band%40.vcf", "with space+and@.vcf"},
      {"/dav/alice/book/100%25.vcf", "100%.vcf"},
      {"/dav/alice/book/50%zz.vcf", "50%zz.vcf"},  // a lone "%" is kept as written
      {"/dav/alice/book/", std::nullopt},
      {"/dav/alice/book", std::nullopt},
      {"/dav/alice/book/sub/a.vcf", std::nullopt},
      {"/dav/alice/other/a.vcf", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(memberName("/dav/alice/book/", c.member), c.name) << c.member;
  // The collection may also be given without its trailing slash.
  EXPECT_EQ(memberName("/dav/alice/book", "/dav/alice/book/a.vcf"), "a.vcf");
}

TEST(Url, MemberUrlsEncodeTheNameAsOneSegment) {
  const Url book = *parseUrl("https://h/dav/my%20book");
  // The slash in the name becomes "%2F", so it cannot add a path level, and "%" becomes "%25". The
  // book's URL has no trailing slash here, so the separator has to be added.
  EXPECT_EQ(memberUrl(book, "a b/c%.vcf").path, "/dav/my%20book/a%20b%2Fc%25.vcf");
  EXPECT_EQ(memberUrl(book, "x@y.vcf").path, "/dav/my%20book/x@y.vcf");
  // The literal "%41" must survive the round trip: it is encoded as "%2541" and decodes to "%41",
  // not to "A".
  EXPECT_EQ(percentDecode(percentEncodeSegment("\xC3\xA9 & %41/?#")), "\xC3\xA9 & %41/?#");
}

TEST(Url, LoopbackHostsAreThoseThatNeverLeaveTheMachine) {
  for (std::string_view host : {"localhost", "LocalHost", "127.0.0.1", "127.8.9.10", "::1", "[::1]"})
    EXPECT_TRUE(isLoopbackHost(host)) << host;
  for (std::string_view host :
       {"127.0.0.1.example.org", "localhost.example.org", "128.0.0.1", "127.1", "::2", "10.0.0.1", "example.org"})
    EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(Url, SameOriginComparesSchemeHostAndEffectivePort) {
  // A URL without a port counts as using its scheme's default, so https with none equals https
  // with 443; host case is ignored.
  EXPECT_TRUE(sameOrigin(*parseUrl("https://h/a"), *parseUrl("https://H:443/b")));
  EXPECT_FALSE(sameOrigin(*parseUrl("https://h/a"), *parseUrl("http://h/a")));
  EXPECT_FALSE(sameOrigin(*parseUrl("https://h/a"), *parseUrl("https://h:8443/a")));
  EXPECT_FALSE(sameOrigin(*parseUrl("https://h/a"), *parseUrl("https://h.evil/a")));
}

}  // namespace
}  // namespace quillet::dav
