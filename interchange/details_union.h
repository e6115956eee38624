// The details of one card made from several: the details a merge keeps.
#pragma once

#include <span>
#include <string_view>

#include "cards/card_details.h"

namespace quillet::interchange {

// Properties a card has at most once. Another card's value of one of them
// never replaces the kept card's: it is kept as kMergedPrefix + its name.
inline constexpr std::string_view kSingleProperties[] = {"N",      "FN",      "BDAY", "ANNIVERSARY", "GENDER",
                                                         "KIND",   "REV",     "UID",  "PRODID",      "VERSION"};

// What a merge writes in place of a property the kept card has already:
// "X-QUILLET-MERGED-BDAY:19800101", "X-QUILLET-MERGED-UID:urn:uuid:..."
// (a server sync finds there the cards merged into this one).
inline constexpr std::string_view kMergedPrefix = "X-QUILLET-MERGED-";

// The union of `kept` and `others`: the kept card's UID (another's when it
// has none) and server state; every property of each, once, in the order
// met, where a single property of another card that the kept card has
// (and N and FN always, as the kept card's names stand) and every other
// UID become kMergedPrefix properties.
cards::CardDetails detailsUnion(const cards::CardDetails& kept, std::span<const cards::CardDetails> others);

}  // namespace quillet::interchange
