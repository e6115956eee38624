// The one rule of which stored cards the program lists: a card with a last
// or a first name, or one listed by its company. The card file's load keeps
// these and erases the rest; the exports and the tool's list show the same.
#pragma once

#include "cards/records.h"

namespace quillet::cards {

bool isListed(const CardRecord& card);

}  // namespace quillet::cards
