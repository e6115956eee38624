// A new card file: an empty table and its header record, the way New and
// quillet-tool new make it.
#pragma once

#include <span>
#include <string_view>

#include "cards/change_exchange.h"
#include "cards/records.h"

namespace quillet::cards {

namespace new_file_message {
inline constexpr std::string_view CreateFile = "Can't Create File";
inline constexpr std::string_view OpenNewFile = "Can't Open New File";
inline constexpr std::string_view AddFirstRecord = "Can't Add First Record";
}  // namespace new_file_message

// Makes the card file the name variable names, its header stamped `now` as
// created and changed. A file of that name is replaced whole once the new
// one is complete (cards/staged_file.h), a link there only when it is the
// user's own to the user's own file; a table inside a file of several
// ("FILE\!TABLE") is made in place, the other tables kept. False when it
// was not made, each failure reported. A whole file gets an empty details
// file beside it, made the same way.
bool MakeCardFile(std::span<const char> nameVariable, Stamp now, const ExchangeReport& report);

}  // namespace quillet::cards
