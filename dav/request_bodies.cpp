/*
 * Builds each request body by joining strings, without an XML library. Every body starts with
 * kHead and a root element that carries kNamespaces, so the fixed prefixes d and c are valid
 * throughout. Tokens, hrefs and display names pass through escapeXml, while property names are
 * written as they are.
 */
#include "dav/request_bodies.h"

#include "dav/multistatus.h"

namespace quillet::dav {
namespace {

constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// Both namespaces are declared on every root, with fixed prefixes.
constexpr std::string_view kNamespaces = " xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"";

// Knows just the two namespaces declared in kNamespaces; any other gets no prefix. Supporting a
// third takes a prefix here and a declaration there.
std::string prefixFor(std::string_view ns) { return ns == kDavNamespace ? "d:" : ns == kCardDavNamespace ? "c:" : ""; }

// Each name goes into the markup unescaped, so it must already be a valid XML element name.
std::string propElement(const std::vector<PropertyName>& properties) {
  std::string out = "<d:prop>";
  for (const PropertyName& p : properties) out += "<" + prefixFor(p.ns) + std::string(p.name) + "/>";
  return out + "</d:prop>";
}

}  // namespace

// Walks the input once, so the ampersands it writes are not escaped again. Text that is already
// escaped would be escaped twice, so call it exactly once on raw text. Other bytes pass unchanged
// and must be UTF-8, as kHead declares.
std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string propfindBody(const std::vector<PropertyName>& properties) {
  return std::string(kHead) + "<d:propfind" + std::string(kNamespaces) + ">" + propElement(properties) +
         "</d:propfind>";
}

std::string syncCollectionBody(std::string_view syncToken, const std::vector<PropertyName>& properties) {
  std::string out = std::string(kHead) + "<d:sync-collection" + std::string(kNamespaces) + ">";
  // An empty token is sent as an empty element, which asks for a first, full sync.
  out += syncToken.empty() ? "<d:sync-token/>" : "<d:sync-token>" + escapeXml(syncToken) + "</d:sync-token>";
  // Level 1 limits the report to the direct members of the collection.
  out += "<d:sync-level>1</d:sync-level>" + propElement(properties);
  return out + "</d:sync-collection>";
}

std::string multigetBody(const std::vector<std::string>& hrefs, const std::vector<PropertyName>& properties) {
  std::string out = std::string(kHead) + "<c:addressbook-multiget" + std::string(kNamespaces) + ">";
  out += propElement(properties);
  // Percent-encoding leaves "&" and "'" in a path as they are, so even an encoded href needs XML
  // escaping.
  for (const std::string& href : hrefs) out += "<d:href>" + escapeXml(href) + "</d:href>";
  return out + "</c:addressbook-multiget>";
}

std::string makeAddressBookBody(std::string_view displayName) {
  std::string out = std::string(kHead) + "<d:mkcol" + std::string(kNamespaces) + "><d:set><d:prop>";
  // Both types are needed: an address book is a collection that is also marked as an address book.
  out += "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>";
  out += "<d:displayname>" + escapeXml(displayName) + "</d:displayname>";
  return out + "</d:prop></d:set></d:mkcol>";
}

}  // namespace quillet::dav
