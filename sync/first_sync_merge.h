// After the first sync of a card file that held cards with an address book
// that held contacts: what matching by UID did not pair may still be one
// person on both sides. Each group of probable duplicates (the duplicates
// rule of Find Duplicate Cards) that holds a card just pulled and a card
// that was here is merged as that command merges: one card with the union
// of the group's fields and details, a new version of the kept card (the
// one changed last), the others deleted. Their server state stays, so the
// next sync deletes their resources and sends the merged card.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "cards/details_file.h"
#include "cards/records.h"

namespace quillet::locale {
class Collation;
}

namespace quillet::sync {

// "Kept name <- other name, other name" per group merged.
[[nodiscard]] cards::Outcome mergeFirstSyncDuplicates(cards::CardFile& cardFile, cards::DetailsFile& details,
                                                      const std::set<cards::Stamp>& pulled,
                                                      const locale::Collation& collation, std::string_view region,
                                                      cards::Stamp now, std::vector<std::string>& merged);

}  // namespace quillet::sync
