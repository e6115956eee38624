/*
 * Tests the blank-padded names and the flag alone; the company text is not looked at.
 */
#include "cards/listed.h"

#include "base/fixed_text.h"

namespace quillet::cards {

bool isListed(const CardRecord& card) {
  return !base::isBlank(base::textOf(card.LASTNAME)) || !base::isBlank(base::textOf(card.FIRSTNAME)) ||
         card.LISTBYCOMPANY != 0;
}

}  // namespace quillet::cards
