/*
 * Indexes the cards already in the file so that an import can find the one a contact matches, by
 * UID or by a hash of the card fields. readUids and addUid fill the UID and row indexes, addCard
 * the hash index, and the lookups see just what was added so far. No entry is removed when a card
 * changes, so a hit can be out of date.
 */
#include "interchange/import_identity.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

namespace quillet::interchange {

namespace {

// The card fields lie together from the last name to the end of the record.
constexpr std::size_t kFieldsStart = offsetof(cards::CardRecord, LASTNAME);

std::string_view cardFields(const cards::CardRecord& card) {
  return std::string_view(card.bytes().data() + kFieldsStart, cards::kRecordSize - kFieldsStart);
}

std::uint64_t digest(const cards::CardRecord& card) { return std::hash<std::string_view>{}(cardFields(card)); }

}  // namespace

bool sameCardFields(const cards::CardRecord& a, const cards::CardRecord& b) { return cardFields(a) == cardFields(b); }

bool sameNames(const cards::CardRecord& a, const cards::CardRecord& b) {
  return std::memcmp(a.LASTNAME, b.LASTNAME, sizeof a.LASTNAME) == 0 &&
         std::memcmp(a.FIRSTNAME, b.FIRSTNAME, sizeof a.FIRSTNAME) == 0 &&
         std::memcmp(a.COMPANY, b.COMPANY, sizeof a.COMPANY) == 0;
}

void CardIdentities::addCard(const cards::CardRecord& card) { fields_.emplace(digest(card), card.created()); }

// The row is noted even without a UID, and a UID seen twice names the card added last.
void CardIdentities::addUid(const std::string& uid, cards::Stamp created) {
  rows_.insert(key(created));
  if (!uid.empty()) uids_.insert_or_assign(uid, created);
}

cards::Outcome CardIdentities::readUids(cards::DetailsFile& details) {
  return details.eachCard([this](cards::Stamp created, cards::CardDetails&& d) {
    // A tombstone's card is gone: its UID names no card to update.
    rows_.insert(key(created));
    if (!d.tombstone) addUid(d.uid, created);
  });
}

std::optional<cards::Stamp> CardIdentities::byUid(const std::string& uid) const {
  auto at = uids_.find(uid);
  if (at == uids_.end()) return std::nullopt;
  return at->second;
}

// Equal hashes don't prove equal fields, so the caller still has to compare, as sameCardFields
// does.
std::vector<cards::Stamp> CardIdentities::sameFieldsAs(const cards::CardRecord& card) const {
  std::vector<cards::Stamp> out;
  auto [first, last] = fields_.equal_range(digest(card));
  for (auto it = first; it != last; ++it) out.push_back(it->second);
  return out;
}

}  // namespace quillet::interchange
