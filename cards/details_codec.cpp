/*
 * Turns card details and address book state into one text and back. Each item is a tag character,
 * the value's length in decimal, a colon and the value's bytes, with nothing between items. Both
 * decoders walk the text through the same reader and differ in the tags they accept.
 */
#include "cards/details_codec.h"

#include <charconv>
#include <functional>

namespace quillet::cards {

namespace {

namespace tag {
// Encoded text holds these letters, so changing one makes text encoded earlier unreadable or
// misread.
constexpr char Uid = 'U';
constexpr char Property = 'P';
constexpr char Resource = 'R';
constexpr char Etag = 'E';
constexpr char Synced = 'S';
constexpr char Tombstone = 'T';
constexpr char Url = 'A';
constexpr char SyncToken = 'K';
}  // namespace tag

// The length counts bytes, so a value may itself hold colons: 'U' with "a:b" gives "U3:a:b".
void put(std::string& out, char t, std::string_view value) {
  out += t;
  out += std::to_string(value.size());
  out += ':';
  out += value;
}

void putIfAny(std::string& out, char t, std::string_view value) {
  if (!value.empty()) put(out, t, value);
}

// Calls `take` with each item of `text`; false when the text is no list of
// items or `take` refuses one.
bool eachItem(std::string_view text, const std::function<bool(char, std::string_view)>& take) {
  while (!text.empty()) {
    const char t = text.front();
    const std::size_t colon = text.find(':');
    // At least one digit must stand between tag and colon; "U:" has its colon at 1 and is refused.
    if (colon == std::string_view::npos || colon < 2) return false;
    std::size_t length = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + colon;
    auto [end, error] = std::from_chars(first, last, length);
    // Comparing with the bytes left after the colon avoids a sum that a huge length could
    // overflow.
    if (error != std::errc() || end != last || length > text.size() - colon - 1) return false;
    if (!take(t, text.substr(colon + 1, length))) return false;
    text.remove_prefix(colon + 1 + length);
  }
  return true;
}

}  // namespace

std::string EncodeDetails(const CardDetails& details) {
  std::string out;
  putIfAny(out, tag::Uid, details.uid);
  // An empty property is still written, as "P0:", so the list keeps its count and order.
  for (const std::string& property : details.properties) put(out, tag::Property, property);
  putIfAny(out, tag::Resource, details.server.resource);
  putIfAny(out, tag::Etag, details.server.etag);
  putIfAny(out, tag::Synced, details.server.synced);
  if (details.tombstone) put(out, tag::Tombstone, "");
  return out;
}

bool DecodeDetails(std::string_view text, CardDetails& details) {
  // After a false return, the items before the refused one remain in `details`.
  details = {};
  return eachItem(text, [&details](char t, std::string_view value) {
    switch (t) {
      case tag::Uid: details.uid = value; return true;
      case tag::Property: details.properties.emplace_back(value); return true;
      case tag::Resource: details.server.resource = value; return true;
      case tag::Etag: details.server.etag = value; return true;
      case tag::Synced: details.server.synced = value; return true;
      case tag::Tombstone: details.tombstone = true; return true;
      default: return false;
    }
  });
}

std::string EncodeAddressBook(const AddressBookState& state) {
  std::string out;
  putIfAny(out, tag::Url, state.url);
  putIfAny(out, tag::SyncToken, state.syncToken);
  return out;
}

bool DecodeAddressBook(std::string_view text, AddressBookState& state) {
  // Empty text succeeds and leaves this blank state.
  state = {};
  return eachItem(text, [&state](char t, std::string_view value) {
    switch (t) {
      case tag::Url: state.url = value; return true;
      case tag::SyncToken: state.syncToken = value; return true;
      default: return false;
    }
  });
}

}  // namespace quillet::cards
