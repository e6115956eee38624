// Finding the address books: the well-known name (RFC 6764), the current
// user's principal (RFC 5397), its addressbook-home-set (RFC 6352) and the
// address books in the home, each with its display name, the vCard versions
// it takes and its sync token.
#include <utility>

#include "dav/answers.h"
#include "dav/carddav_client.h"
#include "dav/http_client.h"
#include "dav/request_bodies.h"

namespace quillet::dav {
namespace {

const std::vector<PropertyName> kBookProperties = {
    {kDavNamespace, "resourcetype"},
    {kDavNamespace, "displayname"},
    {kDavNamespace, "current-user-principal"},
    {kDavNamespace, "sync-token"},
    {kCardDavNamespace, "addressbook-home-set"},
    {kCardDavNamespace, "supported-address-data"},
};

bool isAddressBook(const DavResponse& response) {
  const XmlElement* type = response.property(kDavNamespace, "resourcetype");
  return type && type->child(kCardDavNamespace, "addressbook");
}

// The href inside a property such as current-user-principal, resolved.
std::optional<Url> hrefProperty(const DavResponse& response, const Url& base, std::string_view ns,
                                std::string_view name) {
  const XmlElement* property = response.property(ns, name);
  const XmlElement* href = property ? property->child(kDavNamespace, "href") : nullptr;
  if (!href) return std::nullopt;
  return resolveHref(base, trimmedCopy(href->text));
}

AddressBook bookFrom(const DavResponse& response, const Url& url) {
  AddressBook book;
  book.url = url.toString();
  book.displayName = trimmedCopy(response.propertyText(kDavNamespace, "displayname").value_or(""));
  book.syncToken = trimmedCopy(response.propertyText(kDavNamespace, "sync-token").value_or(""));
  if (const XmlElement* data = response.property(kCardDavNamespace, "supported-address-data")) {
    for (const XmlElement& type : data->children) {
      const auto version = type.attributes.find("version");
      if (type.is(kCardDavNamespace, "address-data-type") && version != type.attributes.end())
        book.vcardVersions.push_back(version->second);
    }
  }
  // A server that does not say takes vCard 3.0, which every CardDAV server must.
  if (book.vcardVersions.empty()) book.vcardVersions.push_back("3.0");
  return book;
}

Discovery failedWith(DavStatus status) {
  Discovery discovery;
  discovery.status = std::move(status);
  return discovery;
}

// A server may keep the user's principal or address books on another host;
// the password goes there only when the caller accepts it, as for a redirect.
Discovery elsewhere(const Url& url) {
  return failedWith(
      {DavOutcome::RedirectRefused, 0, "The server keeps the address books on another host, " + url.origin()});
}

}  // namespace

struct CardDavClient::Found {
  DavStatus status;
  Url url;  // where the answer came from, after redirects
  DavResponse self;
};

CardDavClient::Found CardDavClient::propfindOne(const Url& url) {
  Found found;
  const HttpResponse answer = davRequest("PROPFIND", url, "0", propfindBody(kBookProperties));
  found.url = answer.finalUrl;
  std::optional<Multistatus> multistatus = readMultistatus(answer, found.status);
  if (!multistatus) return found;
  for (DavResponse& response : multistatus->responses) {
    const std::optional<Url> href = resolveHref(answer.finalUrl, response.href);
    if (href && samePath(href->path, answer.finalUrl.path)) found.self = std::move(response);
  }
  // Depth 0 asks for one resource; a server that names it differently (an
  // alias) still answers for it.
  if (found.self.href.empty() && multistatus->responses.size() == 1) found.self = std::move(multistatus->responses[0]);
  return found;
}

Discovery CardDavClient::discover(std::string_view text) {
  Discovery discovery;
  std::optional<Url> start = callerUrl(text, discovery.status);
  if (!start) return discovery;
  // 1. A URL with no path asks the server where its CardDAV service is.
  Found context;
  if (start->path == "/") {
    Url wellKnown = *start;
    wellKnown.path = "/.well-known/carddav";
    context = propfindOne(wellKnown);
    const DavOutcome outcome = context.status.outcome;
    if (outcome != DavOutcome::Ok && outcome != DavOutcome::NotFound && outcome != DavOutcome::HttpError &&
        outcome != DavOutcome::BadResponse) {
      return failedWith(context.status);
    }
  }
  if (!context.status.ok() || start->path != "/") context = propfindOne(*start);
  if (!context.status.ok()) return failedWith(context.status);
  // 2. A URL that names an address book is all there is to find.
  if (isAddressBook(context.self)) {
    discovery.books.push_back(bookFrom(context.self, context.url));
    return discovery;
  }
  // 3. The principal names the home of the user's address books.
  std::optional<Url> home = hrefProperty(context.self, context.url, kCardDavNamespace, "addressbook-home-set");
  Url namedBy = context.url;  // the place that named the home
  if (!home) {
    const std::optional<Url> principal =
        hrefProperty(context.self, context.url, kDavNamespace, "current-user-principal");
    if (!principal) {
      return failedWith(
          {DavOutcome::BadResponse, 0, "The server names no address books here (is it a CardDAV server?)"});
    }
    if (!http_->mayMove(context.url, *principal)) return elsewhere(*principal);
    discovery.principalUrl = principal->toString();
    const Found found = propfindOne(*principal);
    if (!found.status.ok()) return failedWith(found.status);
    home = hrefProperty(found.self, found.url, kCardDavNamespace, "addressbook-home-set");
    namedBy = found.url;
    if (!home) {
      return failedWith({DavOutcome::BadResponse, 0, "The server names no home for the user's address books"});
    }
  } else {
    discovery.principalUrl = context.url.toString();
  }
  if (!http_->mayMove(namedBy, *home)) return elsewhere(*home);
  // 4. The address books are the home's members that say they are one. Each
  // is reached where the home answered, whatever host its href names (a
  // proxied server may write its inside name).
  const HttpResponse answer = davRequest("PROPFIND", *home, "1", propfindBody(kBookProperties));
  const std::optional<Multistatus> multistatus = readMultistatus(answer, discovery.status);
  if (!multistatus) return discovery;
  for (const DavResponse& response : multistatus->responses) {
    const std::optional<Url> href = resolveHref(answer.finalUrl, response.href);
    if (!href || !isAddressBook(response)) continue;
    Url book = answer.finalUrl;
    book.path = href->path;
    book.query.clear();
    discovery.books.push_back(bookFrom(response, book));
  }
  return discovery;
}

DavStatus CardDavClient::makeAddressBook(std::string_view text, std::string_view displayName) {
  DavStatus status;
  std::optional<Url> url = callerUrl(text, status);
  if (!url) return status;
  if (!url->path.ends_with('/')) url->path += '/';
  return answerStatus(davRequest("MKCOL", *url, "", makeAddressBookBody(displayName)));
}

}  // namespace quillet::dav
