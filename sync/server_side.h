// The server's side of a sync as it starts: what changed since the token
// kept at the last sync (a sync-collection delta), or, the first time, when
// the server no longer knows the token or does not speak sync-collection,
// every resource with its ETag.
#pragma once

#include <string>

#include "dav/carddav_client.h"
#include "sync/sync_plan.h"

namespace quillet::sync {

struct ServerSide {
  dav::DavStatus status;
  ServerListing listing;
  // The token to keep once the sync has completed; empty when the server
  // gives none (it is listed in full every time).
  std::string syncToken;
  // The kept token was refused: the listing is a full one instead.
  bool tokenRefused = false;
};

ServerSide readServerSide(dav::CardDavClient& client, const std::string& bookUrl, const std::string& keptToken);

}  // namespace quillet::sync
