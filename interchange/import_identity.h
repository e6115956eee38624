// What an import knows of the cards already in the file, to tell which
// card a contact is: the UIDs the details file keeps, and the card fields
// of every live card by a digest (a CSV row has no UID: it is a card here
// when all its card fields equal one's). Entries are hints: the importer
// reads the card they name before it takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"

namespace quillet::interchange {

// The card fields a user sees and edits: names, company, listing, phones,
// category and contents (everything after the stamps and list keys).
bool sameCardFields(const cards::CardRecord& a, const cards::CardRecord& b);
// Same last name, first name and company.
bool sameNames(const cards::CardRecord& a, const cards::CardRecord& b);

class CardIdentities {
 public:
  // A live card of the file, or one the import adds or updates.
  void addCard(const cards::CardRecord& card);
  void addUid(const std::string& uid, cards::Stamp created);
  // Every UID the details file keeps.
  [[nodiscard]] cards::Outcome readUids(cards::DetailsFile& details);

  std::optional<cards::Stamp> byUid(const std::string& uid) const;
  // A details row is kept under `created` (a tombstone's too).
  bool hasRow(cards::Stamp created) const { return rows_.contains(key(created)); }
  // The cards whose fields may equal `card`'s.
  std::vector<cards::Stamp> sameFieldsAs(const cards::CardRecord& card) const;

 private:
  static std::uint64_t key(cards::Stamp s) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.date)) << 32) | static_cast<std::uint32_t>(s.time);
  }
  std::unordered_map<std::string, cards::Stamp> uids_;
  std::unordered_set<std::uint64_t> rows_;
  std::unordered_multimap<std::uint64_t, cards::Stamp> fields_;
};

}  // namespace quillet::interchange
