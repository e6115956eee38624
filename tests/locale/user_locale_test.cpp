/*
 * Checks that a POSIX locale name is cut down to an ICU id and a region: sv_SE.UTF-8@euro loses
 * codeset and modifier, giving sv_SE and SE.
 */
#include "locale/user_locale.h"

#include <gtest/gtest.h>

namespace quillet::locale {
namespace {

struct NameCase {
  const char* posix;
  const char* icu;
  const char* region;
};

// A language alone (fr) has no region, and C, POSIX and the empty name give neither id nor region.
const NameCase kNames[] = {
    {"de_DE.UTF-8", "de_DE", "DE"}, {"sv_SE.UTF-8@euro", "sv_SE", "SE"}, {"nl_NL", "nl_NL", "NL"},
    {"en_US.UTF-8", "en_US", "US"}, {"fr", "fr", ""},                      {"C", "", ""},
    {"C.UTF-8", "", ""},            {"POSIX", "", ""},                     {"", "", ""},
};

TEST(UserLocale, PosixNamesGiveIcuIdsAndRegions) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(icuLocaleId(c.posix), c.icu) << c.posix;
    EXPECT_EQ(regionOf(c.posix), c.region) << c.posix;
  }
}

TEST(UserLocale, TheTestsRunInTheCLocale) {
  // The harness sets LC_ALL=C.UTF-8: the root order, no region.
  EXPECT_EQ(userLocale().collation, "");
  EXPECT_EQ(userLocale().region, "");
}

}  // namespace
}  // namespace quillet::locale
