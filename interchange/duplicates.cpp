/*
 * Finds groups of cards that share a name, an e-mail address or a phone number. Adding a card
 * files it at once in buckets for its name and addresses, while its phone numbers are only set
 * aside by their last digits. Asking for the groups reads the numbers that could match, joins
 * cards through their shared buckets and then orders the result. Cards are known throughout by
 * their position in the order added, and much of the code relies on those positions rising.
 */
#include "interchange/duplicates.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/fixed_text.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/contents_emails.h"
#include "interchange/text_codec.h"
#include "locale/collation.h"
#include "locale/phone_layout.h"

namespace quillet::interchange {

namespace {

std::string clipped(std::string_view field) { return std::string(base::clip(field)); }

// The unescaped values of the details' properties named `name`.
std::vector<std::string> propertyValues(const cards::CardDetails& details, std::string_view name) {
  std::vector<std::string> values;
  for (const std::string& text : details.properties) {
    const std::optional<ContentLine> line = parseContentLine({0, text});
    if (!line || line->name != name) continue;
    std::string value = unescapeText(line->value);
    // The longer-than-prefix test leaves a bare "tel:" as it is. "tel:+31612345678" becomes
    // "+31612345678", comparable with a number typed into the phone field.
    if (value.size() > 4 && base::equalsIgnoringCase(std::string_view(value).substr(0, 4), "tel:")) value.erase(0, 4);
    if (value.size() > 7 && base::equalsIgnoringCase(std::string_view(value).substr(0, 7), "mailto:")) value.erase(0, 7);
    values.push_back(std::move(value));
  }
  return values;
}

// The number of a contents line "Phone: ..." or "Phone (Label): ...", the
// lines an import writes for the phones that do not fit the phone field.
std::optional<std::string_view> contentsPhone(std::string_view line) {
  if (!line.starts_with("Phone")) return std::nullopt;
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  // The colon cannot come before position 5, as "Phone" holds none, so the subtraction cannot
  // wrap. "Phone (Work): 123" gives the label " (Work)" and passes; "Phones: 123" gives "s" and is
  // refused.
  const std::string_view label = line.substr(5, colon - 5);
  if (!label.empty() && !(label.starts_with(" (") && label.ends_with(')'))) return std::nullopt;
  return trimmed(line.substr(colon + 2));
}

std::string_view reasonWords(DuplicateReason reason) {
  switch (reason) {
    case DuplicateReason::Name: return "same name";
    case DuplicateReason::Email: return "same e-mail";
    case DuplicateReason::Phone: return "same phone";
  }
  return "";
}

// Bucket keys of the three kinds never meet: each begins with its own byte.
constexpr char kPersonKey = 'n', kCompanyKey = 'c', kEmailKey = 'e', kPhoneKey = 'p';

}  // namespace

std::vector<std::string> cardEmails(const cards::CardRecord& card, const cards::CardDetails& details) {
  std::vector<std::string> emails;
  for (ContentsEmail& e : contentsEmails(base::clip(base::textOf(card.CONTENTS)))) emails.push_back(std::move(e.address));
  for (std::string& e : propertyValues(details, "EMAIL")) emails.push_back(std::move(e));
  return emails;
}

// The same number may come back more than once, from different sources or lines; the finder's
// buckets absorb the repeats.
std::vector<std::string> cardPhones(const cards::CardRecord& card, const cards::CardDetails& details) {
  std::vector<std::string> phones;
  for (std::string_view line : splitLines(base::clip(base::textOf(card.PHONES))))
    if (!trimmed(line).empty()) phones.push_back(phoneFromLine(line).number);
  for (std::string_view line : splitLines(base::clip(base::textOf(card.CONTENTS))))
    if (const auto number = contentsPhone(line)) phones.emplace_back(*number);
  for (std::string& p : propertyValues(details, "TEL")) phones.push_back(std::move(p));
  return phones;
}

std::string reasonText(const DuplicateGroup& group) {
  std::string text;
  for (const DuplicateMatch& m : group.matches) {
    if (!text.empty()) text += "; ";
    text += std::string(reasonWords(m.reason)) + ": " + m.shown;
  }
  return text;
}

DuplicateFinder::DuplicateFinder(const locale::Collation& collation, std::string region)
    : collation_(collation), region_(std::move(region)) {}

void DuplicateFinder::addTo(std::vector<Bucket>& buckets, std::unordered_map<std::string, std::size_t>& index,
                            std::string key, std::size_t card, DuplicateReason reason, std::string_view shown) {
  // The index stores the position the new bucket is about to take, so the push below must follow
  // at once whenever the key was new. A known key keeps the text its first card showed.
  auto [it, added] = index.try_emplace(std::move(key), buckets.size());
  if (added) buckets.push_back({{reason, std::string(shown)}, {}});
  std::vector<std::size_t>& cards = buckets[it->second].cards;
  // Comparing with the last entry is enough for names and addresses, because a card's keys are all
  // added before the next card's.
  if (cards.empty() || cards.back() != card) cards.push_back(card);  // a card's second line of one address
}

void DuplicateFinder::add(const cards::CardRecord& card, const cards::CardDetails& details) {
  // Taken before the push below, so it is this card's own position in cards_.
  const std::size_t n = cards_.size();
  std::string_view listText = base::clip(base::textOf(card.NAMEKEY));
  if (listText.empty()) listText = base::clip(base::textOf(card.COMPANYKEY));
  cards_.push_back({card.changed(), std::string(listText)});

  const std::string last = clipped(base::textOf(card.LASTNAME)), first = clipped(base::textOf(card.FIRSTNAME));
  const std::string company = clipped(base::textOf(card.COMPANY));
  if (!last.empty() || !first.empty()) {
    const std::string shown = first.empty() ? last : last.empty() ? first : first + " " + last;
    // The \x01 keeps the two parts apart: without it last "ab" with first "c" and last "a" with
    // first "bc" could give one key.
    addTo(buckets_, bucketIndex_, kPersonKey + collation_.primaryKey(last) + '\x01' + collation_.primaryKey(first), n,
          DuplicateReason::Name, shown);
  } else if (!company.empty()) {
    // The company is a key only for a card without a person's name; otherwise colleagues would be
    // joined as one person.
    addTo(buckets_, bucketIndex_, kCompanyKey + collation_.primaryKey(company), n, DuplicateReason::Name, company);
  }
  for (const std::string& e : cardEmails(card, details)) {
    const std::string address = base::lowerAscii(trimmed(e));
    if (!address.empty()) addTo(buckets_, bucketIndex_, kEmailKey + address, n, DuplicateReason::Email, address);
  }
  for (const std::string& p : cardPhones(card, details)) {
    std::string digits;
    for (const char c : p)
      if (c >= '0' && c <= '9') digits += c;
    // Shorter numbers take no part in matching; the check also keeps the subtraction below from
    // wrapping.
    if (digits.size() < locale::kMinPhoneDigits) continue;
    // Country codes and trunk zeros stand at the front, so different spellings still agree at the
    // end: +31 6 12345678 and 06-12345678 both end in 612345678.
    auto [it, added] = tailIndex_.try_emplace(digits.substr(digits.size() - locale::kMinPhoneDigits), tails_.size());
    if (added) tails_.emplace_back();
    tails_[it->second].numbers.emplace_back(n, std::string(trimmed(p)));
  }
}

// Reads the numbers set aside and buckets them by their full key, since equal last digits alone do
// not prove equal numbers. It works on local containers, so the finder is unchanged and more cards
// can be added after asking for groups.
std::vector<DuplicateFinder::Bucket> DuplicateFinder::phoneBuckets() const {
  std::vector<Bucket> buckets;
  std::unordered_map<std::string, std::size_t> index;
  for (const PhoneTail& tail : tails_) {
    // Numbers are stored in card order, so an equal first and last card means the whole tail
    // belongs to one card and can match no other.
    if (tail.numbers.size() < 2 || tail.numbers.front().first == tail.numbers.back().first) continue;
    for (const auto& [card, number] : tail.numbers)
      if (const std::optional<std::string> key = locale::phoneKey(number, region_))
        addTo(buckets, index, kPhoneKey + *key, card, DuplicateReason::Phone, number);
  }
  return buckets;
}

std::vector<DuplicateGroup> DuplicateFinder::groups() const {
  // Union-find over the cards; a root is the smallest card of its set.
  std::vector<std::size_t> parent(cards_.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Each step also points a card at its grandparent, which shortens the chain for later lookups.
  auto root = [&parent](std::size_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  // Phone buckets go after the copied name and address buckets, which gives the matches their
  // promised order.
  std::vector<Bucket> buckets = buckets_;
  for (Bucket& b : phoneBuckets()) buckets.push_back(std::move(b));
  // These pointers lead into `buckets`, which must not grow or be reordered from here on.
  std::vector<const Bucket*> joining;
  for (const Bucket& b : buckets) {
    if (b.cards.size() < 2) continue;
    // Eight cards sharing an address or number are joined, nine are not. Names have no such limit.
    if (b.match.reason != DuplicateReason::Name && b.cards.size() > kMaxCardsSharingAKey) continue;
    joining.push_back(&b);
    for (const std::size_t c : b.cards) {
      const std::size_t a = root(b.cards[0]), d = root(c);
      // The smaller root wins. With buckets {2,5} and {5,7}, card 5 is put under 2, then 7 under 2
      // as well, giving the one set {2,5,7}.
      if (a != d) parent[std::max(a, d)] = std::min(a, d);
    }
  }
  std::vector<std::size_t> groupOf(cards_.size(), SIZE_MAX);
  std::vector<DuplicateGroup> groups;
  // Going upwards, with every root smaller than its members, lists each group's cards in the order
  // added.
  for (std::size_t c = 0; c < cards_.size(); ++c) {
    const std::size_t r = root(c);
    if (r == c) continue;  // a root alone is no group; its first member below makes it one
    if (groupOf[r] == SIZE_MAX) {
      groupOf[r] = groups.size();
      groups.push_back({{r}, {}});
    }
    groups[groupOf[r]].cards.push_back(c);
  }
  for (const Bucket* b : joining) {
    // A joining bucket has at least two different cards, so its root was given a group above and
    // the lookup never meets SIZE_MAX.
    std::vector<DuplicateMatch>& matches = groups[groupOf[root(b->cards[0])]].matches;
    if (std::find(matches.begin(), matches.end(), b->match) == matches.end()) matches.push_back(b->match);
  }
  for (DuplicateGroup& g : groups) {
    // The card changed last is kept; the first added of equal stamps.
    const auto kept = std::max_element(g.cards.begin(), g.cards.end(), [this](std::size_t a, std::size_t b) {
      return cards_[a].changed < cards_[b].changed;
    });
    // Only the kept card moves; the rest keep their order. If 7 is the newest of {2,5,7}, the
    // result is {7,2,5}.
    std::rotate(g.cards.begin(), kept, kept + 1);
  }
  // Must come last: it reads the kept card at the front, and it moves groups away from the
  // positions in groupOf that the matches were filled by.
  std::stable_sort(groups.begin(), groups.end(), [this](const DuplicateGroup& a, const DuplicateGroup& b) {
    return collation_.less(cards_[a.cards[0]].listText, cards_[b.cards[0]].listText);
  });
  return groups;
}

}  // namespace quillet::interchange
