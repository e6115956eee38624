/*
 * Parses and prints phone numbers through libphonenumber's one shared instance. phoneLayout() is
 * strict and gives nothing unless the number is valid, while phoneKey() accepts a merely possible
 * number and otherwise falls back to bare digits.
 */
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
  // The library answers 0 for a region it does not know.
  return code == 0 || code == 1;
}

std::optional<std::string> phoneLayout(std::string_view typed, std::string_view region) {
  PhoneNumber number;
  if (util().Parse(std::string(typed), std::string(region), &number) != PhoneNumberUtil::NO_PARSING_ERROR)
    return std::nullopt;
  if (!util().IsValidNumber(number)) return std::nullopt;
  // Country codes are compared, not regions: with "US" given, a Canadian number also has code 1
  // and gets the national form.
  const bool own = number.country_code() == util().GetCountryCodeForRegion(std::string(region));
  std::string out;
  util().Format(number, own ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL, &out);
  return out;
}

std::optional<std::string> phoneKey(std::string_view typed, std::string_view region) {
  PhoneNumber number;
  const std::string in(typed);
  if (util().Parse(in, region.empty() ? "US" : std::string(region), &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
      util().IsPossibleNumber(number)) {
    std::string out;
    util().Format(number, PhoneNumberUtil::E164, &out);
    // E164 leaves the extension out, so without this two extensions of one number would share a
    // key.
    if (number.has_extension()) out += "x" + number.extension();
    return out;
  }
  std::string digits;
  for (const char c : typed)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() < kMinPhoneDigits) return std::nullopt;
  return digits;
}

const std::string& phoneRegion() { return userLocale().region; }

}  // namespace quillet::locale
