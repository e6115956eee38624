// A card's details and the file's address-book state as the text a
// details row stores: items "<tag><length>:<bytes>" one after another,
// lengths in decimal, so that any byte may stand in a value.
#pragma once

#include <string>
#include <string_view>

#include "cards/card_details.h"

namespace quillet::cards {

std::string EncodeDetails(const CardDetails& details);
// False for a text that is not an encoding (cut short, unknown tag).
[[nodiscard]] bool DecodeDetails(std::string_view text, CardDetails& details);

std::string EncodeAddressBook(const AddressBookState& state);
[[nodiscard]] bool DecodeAddressBook(std::string_view text, AddressBookState& state);

}  // namespace quillet::cards
