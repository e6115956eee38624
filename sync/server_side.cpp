#include "sync/server_side.h"

namespace quillet::sync {
namespace {

// A server that answers every page as cut short with a new token would keep
// a sync going for ever; past this many pages it is taken for broken.
constexpr int kMaxSyncPages = 1000;

void mergePage(ServerListing& listing, const dav::SyncChanges& page) {
  for (const dav::ResourceEtag& changed : page.changed) {
    listing.etags[changed.name] = changed.etag;
    listing.removed.erase(changed.name);
  }
  for (const std::string& removed : page.removed) {
    listing.etags.erase(removed);
    if (!listing.complete) listing.removed.insert(removed);
  }
}

// sync-collection from `token`, page after page while the server cuts its
// answer short. Nothing but the status is set when the first page fails.
ServerSide collect(dav::CardDavClient& client, const std::string& bookUrl, const std::string& token) {
  ServerSide side;
  side.listing.complete = token.empty();
  std::string from = token;
  for (int page = 0;; ++page) {
    const dav::SyncChanges changes = client.syncCollection(bookUrl, from);
    side.status = changes.status;
    if (!changes.status.ok()) return side;
    mergePage(side.listing, changes);
    side.syncToken = changes.syncToken;
    if (!changes.truncated) return side;
    if (page == kMaxSyncPages || changes.syncToken == from) {
      side.status = {dav::DavOutcome::BadResponse, 0, "The server's changes never end (sync-collection)"};
      return side;
    }
    from = changes.syncToken;
  }
}

// The answers of a server that does not speak sync-collection (or not
// well): the ETags are listed instead. A server that cannot be reached, a
// refused login, a cancel are failures of the sync.
bool withoutSyncCollection(dav::DavOutcome outcome) {
  return outcome == dav::DavOutcome::Forbidden || outcome == dav::DavOutcome::HttpError ||
         outcome == dav::DavOutcome::BadResponse || outcome == dav::DavOutcome::NotFound;
}

}  // namespace

ServerSide readServerSide(dav::CardDavClient& client, const std::string& bookUrl, const std::string& keptToken) {
  bool refused = false;
  if (!keptToken.empty()) {
    ServerSide delta = collect(client, bookUrl, keptToken);
    refused = delta.status.outcome == dav::DavOutcome::InvalidSyncToken;
    if (!refused && !withoutSyncCollection(delta.status.outcome)) return delta;
  }
  ServerSide full = collect(client, bookUrl, "");
  full.tokenRefused = refused;
  if (!withoutSyncCollection(full.status.outcome)) return full;
  const dav::EtagListing listing = client.listEtags(bookUrl);
  ServerSide side;
  side.status = listing.status;
  side.tokenRefused = refused;
  for (const dav::ResourceEtag& resource : listing.resources) side.listing.etags[resource.name] = resource.etag;
  return side;
}

}  // namespace quillet::sync
