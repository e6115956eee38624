// The details file made and copied whole beside a card file: New gives a
// new card file an empty one, Save As gives the copy a copy. Either takes
// the details file's name only complete (a file there before is replaced
// all at once, a link there refused as for the card file), so no card file
// is left beside the details of another.
#pragma once

#include <string>
#include <string_view>

#include "cards/change_exchange.h"

namespace quillet::cards {

namespace details_message {
inline constexpr std::string_view CreateDetails = "Can't Create Details File";
inline constexpr std::string_view CopyDetails = "Can't Copy Details File";
}  // namespace details_message

// An empty details file beside the card file at `cardFilePath` (a full
// path). False when it was not made, reported.
bool MakeDetailsFile(const std::string& cardFilePath, const ExchangeReport& report);

// The details of the card file at `fromCardFile` beside `toCardFile` (both
// full paths, both card files closed); an empty set when the source has
// none. False when the copy was not made, reported.
bool CopyDetailsFile(const std::string& fromCardFile, const std::string& toCardFile, const ExchangeReport& report);

}  // namespace quillet::cards
