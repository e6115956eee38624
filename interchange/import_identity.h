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
  // The cards whose fields may equal `card`'s.
  std::vector<cards::Stamp> sameFieldsAs(const cards::CardRecord& card) const;

 private:
  std::unordered_map<std::string, cards::Stamp> uids_;
  std::unordered_multimap<std::uint64_t, cards::Stamp> fields_;
};

}  // namespace quillet::interchange
