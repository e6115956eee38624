// The one place that reads the user's locale from the environment: the
// collation (LC_ALL, LC_COLLATE, LANG), the character rules (LC_ALL,
// LC_CTYPE, LANG) and the region phone numbers are laid out for (LC_ALL,
// LC_TELEPHONE, LC_CTYPE, LANG). Values are read once, on first use.
#pragma once

#include <string>
#include <string_view>

namespace quillet::locale {

struct UserLocale {
  std::string collation;  // ICU locale id, "" for the root (C, POSIX, unset)
  std::string ctype;      // ICU locale id, "" for the root
  std::string region;     // ISO 3166 code such as "NL", "" when none is named
};

// "de_DE.UTF-8@euro" -> "de_DE"; "C", "POSIX", "C.UTF-8" and "" -> "".
std::string icuLocaleId(std::string_view posixName);
// The territory of a POSIX locale name: "nl_NL.UTF-8" -> "NL", else "".
std::string regionOf(std::string_view posixName);

// The process's locale, from its environment.
const UserLocale& userLocale();

}  // namespace quillet::locale
