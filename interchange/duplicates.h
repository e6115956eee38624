// Cards that are probably one person: the same name to a reader (case and
// accents aside, by the collation's letters), the same e-mail address (from
// the contents' e-mail lines and the details' EMAIL properties) or the same
// phone number (each way of writing it read as one number). Cards are put
// in buckets by each key as they are added, and buckets that share a card
// join into one group (union-find), so the work grows with the number of
// cards, never with its square.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
  std::vector<DuplicateMatch> matches;  // names and addresses in the order first met, then phones
};

// "same name: Zoë Müller; same e-mail: zoe@example.org".
std::string reasonText(const DuplicateGroup& group);

// An e-mail address or phone number that more cards than this share is an
// office's or a household's, not one person's: it joins no cards. Without
// the limit one switchboard number would make one group of a company's
// staff, and every merge of it would lose people.
inline constexpr std::size_t kMaxCardsSharingAKey = 8;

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
  // The cards that have one key, each once, in the order added.
  struct Bucket {
    DuplicateMatch match;  // the key as the first card writes it
    std::vector<std::size_t> cards;
  };
  // Phone numbers by their last digits, before libphonenumber reads them:
  // only numbers that share their last digits with another card's are
  // read, as reading is the costly part.
  struct PhoneTail {
    std::vector<std::pair<std::size_t, std::string>> numbers;  // card, as written
  };
  static void addTo(std::vector<Bucket>& buckets, std::unordered_map<std::string, std::size_t>& index,
                    std::string key, std::size_t card, DuplicateReason reason, std::string_view shown);
  std::vector<Bucket> phoneBuckets() const;

  const locale::Collation& collation_;
  std::string region_;
  std::vector<Card> cards_;
  std::vector<Bucket> buckets_;  // names and e-mail addresses
  std::unordered_map<std::string, std::size_t> bucketIndex_;
  std::vector<PhoneTail> tails_;
  std::unordered_map<std::string, std::size_t> tailIndex_;
};

// The e-mail addresses of a card: its contents' e-mail lines, then its
// details' EMAIL properties.
std::vector<std::string> cardEmails(const cards::CardRecord& card, const cards::CardDetails& details);

// The phone numbers of a card: its phone lines, its contents' "Phone ..."
// lines and its details' TEL properties.
std::vector<std::string> cardPhones(const cards::CardRecord& card, const cards::CardDetails& details);

}  // namespace quillet::interchange
