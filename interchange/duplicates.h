// Cards that are probably one person: the same name to a reader (case and
// accents aside, by the collation's letters), the same e-mail address (from
// the contents' e-mail lines and the details' EMAIL properties) or the same
// phone number (each way of writing it read as one number). Cards are put
// in buckets by each key as they are added, and buckets that share a card
// join into one group, so the work grows with the number of cards, never
// with its square.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::locale {
class Collation;
}

namespace quillet::interchange {

enum class DuplicateReason : std::uint8_t { Name, Email, Phone };

// One key that two or more cards of a group share, as the first of them
// writes it: "Zoë Müller", "zoe@example.org", "+31 6 12345678".
struct DuplicateMatch {
  DuplicateReason reason;
  std::string shown;
  friend bool operator==(const DuplicateMatch&, const DuplicateMatch&) = default;
};

struct DuplicateGroup {
  // Numbers of the cards as added, the card to keep first: the one changed
  // last (its fields are the newest), the others in the order added.
  std::vector<std::size_t> cards;
  std::vector<DuplicateMatch> matches;  // in the order they were found
};

// "same name: Zoë Müller; same e-mail: zoe@example.org".
std::string reasonText(const DuplicateGroup& group);

class DuplicateFinder {
 public:
  // Names are compared by `collation`'s letters; phone numbers are read as
  // numbers of `region` (ISO 3166, "" for none).
  DuplicateFinder(const locale::Collation& collation, std::string region);

  // Adds a card (a live one: the caller leaves out deleted versions and the
  // header); its number is the count of cards added before it.
  void add(const cards::CardRecord& card, const cards::CardDetails& details = {});

  // The groups of two or more cards, ordered by the kept card's list text.
  std::vector<DuplicateGroup> groups() const;

 private:
  struct Card {
    cards::Stamp changed;
    std::string listText;
  };
  void bucket(std::size_t card, DuplicateReason reason, std::string key, std::string_view shown);
  std::size_t root(std::size_t card) const;

  const locale::Collation& collation_;
  std::string region_;
  std::vector<Card> cards_;
  mutable std::vector<std::size_t> parent_;  // union-find over the cards
  struct Bucket {
    std::size_t first;
    std::string shown;  // as the first card writes it
    bool shared = false;
  };
  std::unordered_map<std::string, Bucket> buckets_;
  struct Join {
    std::size_t card;
    DuplicateMatch match;
  };
  std::vector<Join> joins_;  // one per key that a second card met
};

// The e-mail addresses of a card: its contents' e-mail lines, then its
// details' EMAIL properties.
std::vector<std::string> cardEmails(const cards::CardRecord& card, const cards::CardDetails& details);

// The phone numbers of a card: its phone lines, its contents' "Phone ..."
// lines and its details' TEL properties.
std::vector<std::string> cardPhones(const cards::CardRecord& card, const cards::CardDetails& details);

}  // namespace quillet::interchange
