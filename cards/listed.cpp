#include "cards/listed.h"

#include "ui/fixed_text.h"

namespace quillet::cards {

bool isListed(const CardRecord& card) {
  return !ui::isBlank(ui::textOf(card.LASTNAME)) || !ui::isBlank(ui::textOf(card.FIRSTNAME)) ||
         card.LISTBYCOMPANY != 0;
}

}  // namespace quillet::cards
