// What a card holds beyond its record's fields: its UID, the address-book
// properties the fields and contents lines cannot hold, and the state the
// server sync keeps for it. Kept per card in the details file beside the
// card file, keyed by the card's created stamp; the card record itself is
// unchanged by it.
#pragma once

#include <string>
#include <vector>

namespace quillet::cards {

// What the last server sync knew of a card. Empty until a sync has run.
struct ServerState {
  std::string resource;  // the card's resource name in its address book
  std::string etag;      // the server's ETag of the version last synced
  std::string synced;    // a digest of the card as last synced
  friend bool operator==(const ServerState&, const ServerState&) = default;
  bool empty() const { return resource.empty() && etag.empty() && synced.empty(); }
};

struct CardDetails {
  // "urn:uuid:..." minted here, or a UID read from another address book;
  // empty for a card that has none yet.
  std::string uid;
  // Unfolded vCard content lines ("group.NAME;PARAM=x:value", escapes as
  // written) that the card's fields cannot hold, in the order read.
  std::vector<std::string> properties;
  ServerState server;
  // The card is deleted here but its deletion has not reached the server:
  // the row stays until the sync has sent it.
  bool tombstone = false;

  friend bool operator==(const CardDetails&, const CardDetails&) = default;
  bool empty() const { return uid.empty() && properties.empty() && server.empty() && !tombstone; }
};

// What the server sync keeps for the whole card file: the address book it
// syncs with and the server's sync token of the last sync.
struct AddressBookState {
  std::string url;
  std::string syncToken;
  friend bool operator==(const AddressBookState&, const AddressBookState&) = default;
  bool empty() const { return url.empty() && syncToken.empty(); }
};

}  // namespace quillet::cards
