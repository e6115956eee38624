/*
 * Turns the POSIX locale variables into ICU ids and a phone region. For each of the three settings
 * userLocale() takes the first variable that is set, then reduces its name with icuLocaleId() or
 * regionOf().
 */
#include "locale/user_locale.h"

#include <cstdlib>
#include <initializer_list>

namespace quillet::locale {
namespace {

// The first of `names` set to a non-empty value, as setlocale(3) takes them.
std::string_view firstSet(std::initializer_list<const char*> names) {
  // An empty variable counts as unset, but "C" does not: LC_ALL=C wins over LANG and gives the
  // root.
  for (const char* name : names)
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

// "ll_TT" without the codeset and modifier.
std::string_view languageAndTerritory(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

std::string icuLocaleId(std::string_view posixName) {
  const std::string_view base = languageAndTerritory(posixName);
  if (base.empty() || base == "C" || base == "POSIX") return {};
  return std::string(base);
}

std::string regionOf(std::string_view posixName) {
  const std::string base = icuLocaleId(posixName);
  const std::size_t underscore = base.find('_');
  // A name without a territory, such as "nl", gives no region.
  if (underscore == std::string::npos) return {};
  return base.substr(underscore + 1);
}

const UserLocale& userLocale() {
  static const UserLocale locale{
      icuLocaleId(firstSet({"LC_ALL", "LC_COLLATE", "LANG"})),
      icuLocaleId(firstSet({"LC_ALL", "LC_CTYPE", "LANG"})),
      regionOf(firstSet({"LC_ALL", "LC_TELEPHONE", "LC_CTYPE", "LANG"})),
  };
  return locale;
}

}  // namespace quillet::locale
