// The XML bodies of the requests the client sends: PROPFIND of named
// properties, the sync-collection REPORT (RFC 6578) and the
// addressbook-multiget REPORT (RFC 6352). Text is escaped; nothing else of
// the caller's goes into the markup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::dav {

// A property by namespace URI and local name.
struct PropertyName {
  std::string_view ns;
  std::string_view name;
};

std::string propfindBody(const std::vector<PropertyName>& properties);

// `syncToken` empty asks for the whole collection (the first sync).
std::string syncCollectionBody(std::string_view syncToken, const std::vector<PropertyName>& properties);

// `hrefs` are encoded paths.
std::string multigetBody(const std::vector<std::string>& hrefs, const std::vector<PropertyName>& properties);

// The extended MKCOL (RFC 5689) body that makes an address book.
std::string makeAddressBookBody(std::string_view displayName);

// `text` with &, <, > and quotes written as entities.
std::string escapeXml(std::string_view text);

}  // namespace quillet::dav
