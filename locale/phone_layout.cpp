#include "locale/phone_layout.h"

#include <phonenumbers/phonenumberutil.h>

#include "locale/user_locale.h"

namespace quillet::locale {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

}  // namespace

bool dialsNorthAmerican(std::string_view region) {
  if (region.empty()) return true;
  const int code = util().GetCountryCodeForRegion(std::string(region));
  return code == 0 || code == 1;
}

std::optional<std::string> phoneLayout(std::string_view typed, std::string_view region) {
  PhoneNumber number;
  if (util().Parse(std::string(typed), std::string(region), &number) != PhoneNumberUtil::NO_PARSING_ERROR)
    return std::nullopt;
  if (!util().IsValidNumber(number)) return std::nullopt;
  const bool own = number.country_code() == util().GetCountryCodeForRegion(std::string(region));
  std::string out;
  util().Format(number, own ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL, &out);
  return out;
}

const std::string& phoneRegion() { return userLocale().region; }

}  // namespace quillet::locale
