// An address book through card records and their details and out again,
// as an import into a card file and an export from it do.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cards/records.h"
#include "interchange/vcard_writer.h"

namespace quillet::interchange::testing {

// Reads `text`, maps each contact to a card with its details, lets `edit`
// change the card as the user would, and writes the cards as `version`.
// Entries passed over and fields cut fail the test.
std::string throughCards(std::string_view text, VCardVersion version,
                         const std::function<void(cards::CardRecord&)>& edit = {});

}  // namespace quillet::interchange::testing
