// The CardDAV client: finds a user's address books and reads and writes the
// vCard resources in one. Every operation returns a DavStatus with its
// result; nothing throws and nothing is logged. Resources are named by their
// decoded last path segment ("alice.vcf"), whatever form the server's hrefs
// take; address books by their absolute URL.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dav/connection_options.h"
#include "dav/dav_status.h"

namespace quillet::dav {

class HttpClient;
struct HttpResponse;
struct Url;

struct AddressBook {
  std::string url;
  std::string displayName;                 // empty when the server gives none
  std::vector<std::string> vcardVersions;  // "3.0", "4.0"; a server that says nothing takes 3.0
  std::string syncToken;                   // empty when the server does not support sync-collection

  bool supportsVersion(std::string_view version) const;
};

struct Discovery {
  DavStatus status;
  std::string principalUrl;  // empty when the URL named an address book directly
  std::vector<AddressBook> books;
};

struct ResourceEtag {
  std::string name;
  std::string etag;
};

struct EtagListing {
  DavStatus status;
  std::vector<ResourceEtag> resources;
};

struct SyncChanges {
  DavStatus status;  // InvalidSyncToken: start again with listEtags
  std::string syncToken;
  std::vector<ResourceEtag> changed;  // new or changed since the token
  std::vector<std::string> removed;
  // The server sent only part of the changes (507 on the collection): ask
  // again with `syncToken` for the rest.
  bool truncated = false;
};

struct CardResource {
  DavStatus status;  // per resource: NotFound for a name the server does not hold
  std::string name;
  std::string etag;  // empty when the server did not send one
  std::string vcard;
};

struct MultigetResult {
  DavStatus status;                 // of the requests as a whole
  std::vector<CardResource> cards;  // one per name asked for, in the order asked
};

struct WriteResult {
  DavStatus status;  // PreconditionFailed when the ETag did not match (or, for create, the name is taken)
  // The new ETag; empty when the server did not send one (it may have changed
  // the card as it stored it): fetch the card to learn it.
  std::string etag;
};

class CardDavClient {
 public:
  // How many resources one addressbook-multiget asks for.
  static constexpr std::size_t kDefaultMultigetBatch = 100;

  explicit CardDavClient(ConnectionOptions options);
  ~CardDavClient();
  CardDavClient(const CardDavClient&) = delete;
  CardDavClient& operator=(const CardDavClient&) = delete;

  // From a server's URL (its root, any URL below it, or an address book's):
  // /.well-known/carddav when the URL has no path, then the current user's
  // principal, its addressbook-home-set and the address books in it.
  Discovery discover(std::string_view url);

  // Makes an address book at `url` (extended MKCOL).
  DavStatus makeAddressBook(std::string_view url, std::string_view displayName);

  // Every resource of the address book with its ETag (PROPFIND, Depth 1).
  EtagListing listEtags(std::string_view bookUrl);

  // What changed since `syncToken` (empty: everything, with a first token).
  SyncChanges syncCollection(std::string_view bookUrl, std::string_view syncToken);

  // The named resources, `batchSize` per request.
  MultigetResult multiget(std::string_view bookUrl, const std::vector<std::string>& names,
                          std::size_t batchSize = kDefaultMultigetBatch);

  CardResource get(std::string_view bookUrl, std::string_view name);

  // PUT with If-None-Match: * (create) or If-Match: etag (update).
  WriteResult create(std::string_view bookUrl, std::string_view name, std::string_view vcard);
  WriteResult update(std::string_view bookUrl, std::string_view name, std::string_view vcard, std::string_view etag);

  // DELETE with If-Match: etag.
  DavStatus remove(std::string_view bookUrl, std::string_view name, std::string_view etag);

 private:
  struct Found;
  HttpResponse davRequest(const std::string& method, const Url& url, std::string_view depth, std::string body);
  WriteResult put(std::string_view bookUrl, std::string_view name, std::string_view vcard,
                  std::pair<std::string, std::string> condition);
  Found propfindOne(const Url& url);

  std::unique_ptr<HttpClient> http_;
};

}  // namespace quillet::dav
