// Telephone numbers laid out for a region (libphonenumber): the national
// form for a number of the region, the international form for another.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::locale {

// True when `region` dials as the North American plan does (country code
// 1), and when it names no region the plan knows: the program's own
// 7-, 10- and 11-digit layouts are for these.
bool dialsNorthAmerican(std::string_view region);

// `typed` (digits, perhaps after a "+") read as a number of `region` and
// laid out: "0612345678" in NL gives "06 12345678". None when it is no
// valid number there, so the text stays as typed.
std::optional<std::string> phoneLayout(std::string_view typed, std::string_view region);

// One text for every way of writing one number, so that two cards' phone
// lines can be compared: "+31 6 12345678" and "06-12345678" in NL both give
// "+31612345678" (no region: North America's plan); an extension is kept
// ("x12"). A text libphonenumber cannot read as a number gives its digits,
// when it has at least kMinPhoneDigits; shorter ones (a service number, an
// extension alone) give none.
std::optional<std::string> phoneKey(std::string_view typed, std::string_view region);
inline constexpr std::size_t kMinPhoneDigits = 7;

// The region of the user's locale for phone numbers (LC_TELEPHONE).
const std::string& phoneRegion();

}  // namespace quillet::locale
