// Created and changed stamps as the tool prints and reads them:
// "YYYY-MM-DD HH:MM:SS", to the second; "none" for a stamp without a date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cards/records.h"

namespace quillet::tool {

std::string stampText(cards::Stamp stamp);

// The stamp of a "YYYY-MM-DD HH:MM:SS" text, or nothing when it is not a
// real date (1801 to 2099) and time of day.
std::optional<cards::Stamp> parseStamp(std::string_view text);

}  // namespace quillet::tool
