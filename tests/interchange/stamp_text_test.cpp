/*
 * Checks the reading of date and time texts into stamps, and the writing of stamps as text and as
 * UIDs. A fixture sets the zone to UTC before each test and puts the earlier one back after it, so
 * the expected values hold on any machine. One test runs a table of good and bad texts through the
 * parser; the other sends stamps out and back, then compares exact texts.
 */
#include "interchange/stamp_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "clock/standard_date.h"

namespace quillet::interchange {
namespace {

// Zoned stamps are turned into local time: the tests fix the zone.
class StampText : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv gave. An unset TZ is kept
    // apart from an empty one, so TearDown can restore either.
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// `cc` is hundredths of a second: ".25" is 25 and ",7" is 70.
cards::Stamp at(int y, int mo, int d, int h, int mi, int s, int cc) {
  return {clock::standardDate(y, mo, d), clock::standardTime(h, mi, s, cc)};
}

TEST_F(StampText, ReadsTheFormsAddressBooksWrite) {
  const cards::Stamp base = at(2024, 1, 15, 10, 30, 0, 0);
  // An offset is taken off to reach UTC: 11:30 at +01:00 is 10:30, and 00:30 on the 16th is 23:30
  // on the 15th. Time 0 means no time was given, so midnight is 1.
  const struct {
    std::string_view text;
    std::optional<cards::Stamp> stamp;
  } cases[] = {
      {"20240115T103000", base},
      {"2024-01-15T10:30:00", base},
      {"2024-01-15 10:30:00", base},
      {"20240115T103000Z", base},
      {"2024-01-15T11:30:00+01:00", base},
      {"20240115T053000-0500", base},
      {"2024-01-15T10:30:00.25", at(2024, 1, 15, 10, 30, 0, 25)},
      {"20240115T103000,7Z", at(2024, 1, 15, 10, 30, 0, 70)},
      {"20240115T1030", base},
      {"2024-01-15", cards::Stamp{clock::standardDate(2024, 1, 15), 0}},
      {"2024-01-16T00:30:00+01:00", at(2024, 1, 15, 23, 30, 0, 0)},
      {"20240115T000000", cards::Stamp{clock::standardDate(2024, 1, 15), 1}},  // midnight, not "no time"
      {"2024-02-30", std::nullopt},
      {"1700-01-01", std::nullopt},
      {"20240115T250000", std::nullopt},
      {"yesterday", std::nullopt},
      {"20240115T103000Q", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseStamp(c.text), c.stamp) << c.text;
}

TEST_F(StampText, ExactFormsReadBackToTheSameStamp) {
  // Covers hundredths, midnight (1), a date without time (0) and the last time of a day.
  for (cards::Stamp s : {at(2024, 1, 15, 10, 30, 0, 25), cards::Stamp{clock::standardDate(1999, 12, 31), 1},
                         cards::Stamp{clock::standardDate(2030, 6, 1), 0},
                         cards::Stamp{clock::standardDate(2030, 6, 1), clock::kLastStandardTime}}) {
    for (StampStyle style : {StampStyle::Basic, StampStyle::Extended, StampStyle::Spaced})
      EXPECT_EQ(parseStamp(*formatExactStamp(s, style)), s) << *formatExactStamp(s, style);
    EXPECT_EQ(createdFromUid(*uidForCreated(s)), s);
  }
  // The plain form drops the hundredths, so it can't bring this stamp back; the UID keeps them.
  EXPECT_EQ(formatStamp(at(2024, 1, 15, 10, 30, 0, 25), StampStyle::Basic), "20240115T103000");
  EXPECT_EQ(uidForCreated(at(2024, 1, 15, 10, 30, 0, 25)), "quillet:created:20240115T103000.25");
  EXPECT_FALSE(formatStamp({0, 0}, StampStyle::Basic));
  EXPECT_FALSE(createdFromUid("urn:uuid:3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
}

}  // namespace
}  // namespace quillet::interchange
