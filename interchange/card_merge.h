// One card made from several that are one person: the kept card's fields,
// with what the others hold that it does not.
//
// Names and company stay the kept card's (a blank company, or a card of a
// company alone, takes the first other's); another card's name or company
// that differs in its letters becomes a contents line ("Name: ...",
// "Company: ..."). Phones: every number once (two ways of writing one
// number are one), while the phone field has lines and bytes, then as
// contents lines "Phone (Label): ..." as an import writes them. The
// category stays (a blank one takes the first other's); the other
// categories make a contents line "Categories: ...". Contents: the kept
// card's, then each line of the others it does not hold yet. What does not
// fit the contents goes to the details, a phone as a TEL property and any
// other line as a NOTE. The details are detailsUnion's.
#pragma once

#include <span>
#include <string>

#include "cards/card_details.h"
#include "cards/records.h"

namespace quillet::locale {
class Collation;
}

namespace quillet::interchange {

struct CardAndDetails {
  cards::CardRecord record;
  cards::CardDetails details;
};

// `cards[0]` is the card kept. The result has its created and changed
// stamps and DELETED; its list keys are built.
CardAndDetails mergeCards(std::span<const CardAndDetails> cards, const locale::Collation& collation,
                          std::string_view region);

}  // namespace quillet::interchange
