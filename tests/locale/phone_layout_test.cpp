/*
 * Runs tables of typed numbers through phoneLayout, which gives a display form or nothing, and
 * phoneKey, which gives a comparison key or nothing. A third check covers dialsNorthAmerican,
 * which tells the two dialling worlds apart by region code. The region decides how digits without
 * a country prefix are read, so the rows carry one.
 */
#include "locale/phone_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::locale {
namespace {

struct LayoutCase {
  const char* region;
  const char* typed;
  const char* laid;  // nullptr: left as typed
};

// A number of the row's own region loses its country prefix: +31612345678 under NL becomes 06
// 12345678, while +491711234567 under NL stays international. Too few digits (12) or too many (16
// after DE) give no layout.
const LayoutCase kLayouts[] = {
    {"NL", "0612345678", "06 12345678"},
    {"NL", "0201234567", "020 123 4567"},
    {"NL", "+31612345678", "06 12345678"},
    {"NL", "+491711234567", "+49 171 1234567"},
    {"DE", "01711234567", "0171 1234567"},
    {"DE", "030123456", "030 123456"},
    {"DE", "12", nullptr},
    {"DE", "0171123456789012", nullptr},
    {"NL", "0000", nullptr},
};

class PhoneLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PhoneLayout, LaysOutValidNumbersOfTheRegion) {
  const LayoutCase& c = GetParam();
  const std::optional<std::string> laid = phoneLayout(c.typed, c.region);
  if (!c.laid) {
    // The streamed *laid is evaluated only when the expectation fails, which is when laid holds a
    // value.
    EXPECT_FALSE(laid) << *laid;
    return;
  }
  ASSERT_TRUE(laid);
  EXPECT_EQ(*laid, c.laid);
}

INSTANTIATE_TEST_SUITE_P(Numbers, PhoneLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           // Several rows share a region, so the index keeps the generated test
                           // names unique, as GoogleTest requires.
                           return std::string(info.param.region) + "_case" + std::to_string(info.index);
                         });

TEST(PhoneLayout, NorthAmericaIsTheDefault) {
  for (const char* region : {"", "US", "CA", "XX"}) EXPECT_TRUE(dialsNorthAmerican(region)) << region;
  for (const char* region : {"NL", "DE", "GB", "SE"}) EXPECT_FALSE(dialsNorthAmerican(region)) << region;
}

// Every way of writing one number gives one key; other numbers, another
// extension and a text too short to be a number do not meet it.
TEST(PhoneKey, OneKeyForEveryWayOfWritingANumber) {
  struct Case {
    const char* region;
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"NL", "06-12345678", "+31 6 12345678", true},
      {"NL", "(06) 1234 5678", "0031612345678", true},
      {"DE", "030 123456", "+49 30 123456", true},
      {"US", "(555) 010-0123", "+1 555 010 0123", true},
      {"NL", "06-12345678", "06-12345679", false},
      {"US", "555 010 0123 ext. 12", "555 010 0123 ext. 13", false},
      {"US", "555 010 0123 ext. 12", "555 010 0123", false},
      {"", "555-0100-123", "555 0100 123", true},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> a = phoneKey(c.a, c.region), b = phoneKey(c.b, c.region);
    // Both keys must exist before they are dereferenced below.
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(*a == *b, c.same) << c.region << ": " << c.a << " -> " << *a << ", " << c.b << " -> " << *b;
  }
  for (const char* shortText : {"112", "ext 12", "", "Mobile"}) EXPECT_FALSE(phoneKey(shortText, "NL")) << shortText;
}

}  // namespace
}  // namespace quillet::locale
