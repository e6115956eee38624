/*
 * Checks how picture strings such as "d1" or "P###-####P" are parsed, and how values turn into
 * text with FORMAT and back with DEFORMAT. The tests run tables of inputs, and a failing row is
 * named by its picture, text or value. Dates and times are plain numbers: 0 stands for no value,
 * and DEFORMAT answers -1 for text that is not a date or time. The year handed to DEFORMAT settles
 * the century of a two-digit year.
 */
#include "ui/picture.h"

#include <gtest/gtest.h>

#include "clock/standard_date.h"

namespace quillet::ui {
namespace {

// A picture that does not parse fails the test here, but the empty Picture returned instead lets
// the rest of the test run without touching an empty optional.
Picture picture(std::string_view text) {
  std::optional<Picture> p = parsePicture(text);
  EXPECT_TRUE(p.has_value()) << text;
  return p.value_or(Picture{});
}

TEST(Picture, ParsesTheKnownForms) {
  // The length counts every character shown, the digits only the places a digit can take: "d1"
  // shows 8 characters, of which two are slashes, so 6 digits. In a pattern both < and # are digit
  // places, which gives "p<<#p" three.
  const struct {
    std::string_view text;
    PictureKind kind;
    std::size_t length, digits;
  } cases[] = {
      {"s30", PictureKind::Text, 30, 0},
      {"@S15", PictureKind::Text, 15, 0},
      {"s1", PictureKind::Text, 1, 0},
      {"s255", PictureKind::Text, 255, 0},
      {"d1", PictureKind::Date, 8, 6},
      {"@D1", PictureKind::Date, 8, 6},
      {"t1", PictureKind::Time, 5, 4},
      {"T1", PictureKind::Time, 5, 4},
      {"P###-####P", PictureKind::Pattern, 8, 7},
      {"P# (###) ###-####P", PictureKind::Pattern, 16, 11},
      {"p<<#p", PictureKind::Pattern, 3, 3},
      {"PP", PictureKind::Pattern, 0, 0},
  };
  for (const auto& c : cases) {
    const std::optional<Picture> p = parsePicture(c.text);
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->kind, c.kind) << c.text;
    EXPECT_EQ(p->length, c.length) << c.text;
    EXPECT_EQ(p->digitCount(), c.digits) << c.text;
  }
  // Text widths run from 1 to 255, so "s0" and "s256" fail. A pattern has to close with the same
  // case of letter that opened it, hence "P##p", and the last entry fails by its long run of digit
  // places.
  for (std::string_view bad : {"", "@", "s", "s0", "s256", "sx", "s3x", "d2", "d", "t2", "P", "P##",
                               "P##p", "x1", "n8.2", "P###################P"})
    EXPECT_FALSE(parsePicture(bad).has_value()) << bad;
}

TEST(Picture, LiteralPositionsForMaskedEditing) {
  const Picture date = picture("d1");
  const Picture time = picture("t1");
  const Picture phone = picture("P(###) ###-####P");
  for (std::size_t i = 0; i < date.length; ++i)
    EXPECT_EQ(date.isLiteralAt(i), i == 2 || i == 5) << i;
  for (std::size_t i = 0; i < time.length; ++i) EXPECT_EQ(time.isLiteralAt(i), i == 2) << i;
  EXPECT_EQ(date.positions[2].character, '/');
  EXPECT_EQ(time.positions[2].character, ':');
  // In "(###) ###-####" the brackets stand at 0 and 4, the blank at 5 and the dash at 9; the
  // places checked next are the ends of the three digit groups.
  for (std::size_t i : {0, 4, 5, 9}) EXPECT_TRUE(phone.isLiteralAt(i)) << i;
  for (std::size_t i : {1, 3, 6, 8, 10, 13}) EXPECT_FALSE(phone.isLiteralAt(i)) << i;
}

TEST(Picture, TextPictures) {
  EXPECT_EQ(FORMAT("Smith", picture("s8")), "Smith   ");
  EXPECT_EQ(FORMAT("Smithsonian", picture("s5")), "Smith");
  // The width counts bytes: a cut after two would keep only C3 of the pair C3 BC, so the whole
  // letter goes and a blank fills its place.
  EXPECT_EQ(FORMAT("M\xC3\xBCller", picture("s2")), "M ");  // never half a character
  EXPECT_EQ(FORMAT("", picture("s3")), "   ");
  EXPECT_EQ(FORMAT(std::int64_t{-42}, picture("s5")), "-42  ");
  // Reading a number from text skips the leading blanks and stops at the first character that
  // cannot belong to it.
  EXPECT_EQ(DEFORMAT("  17 apples", picture("s20"), 1997), 17);
}

TEST(Picture, FormatDate) {
  const Picture d1 = picture("d1");
  // Valid dates run from 4 (1 January 1801) to 109211 (31 December 2099); anything outside shows
  // the empty mask. A month below 10 starts with a blank, while the day keeps its zero.
  const std::pair<std::int32_t, std::string_view> cases[] = {
      {71592, " 1/01/97"},
      {72746, " 2/29/00"},
      {0, "  /  /  "},
      {-1, "  /  /  "},
      {109212, "  /  /  "},
      {4, " 1/01/01"},
      {109211, "12/31/99"},
      {clock::standardDate(1997, 12, 5), "12/05/97"},
      {clock::standardDate(2009, 10, 25), "10/25/09"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FORMAT(value, d1), text) << value;
  EXPECT_EQ(FORMAT(std::int64_t{1} << 40, d1), "  /  /  ");
}

TEST(Picture, DeformatDate) {
  const Picture d1 = picture("d1");
  // Two-digit years fall in the hundred years from currentYear - 79 to currentYear + 20. For 1997
  // that is 1918 to 2017, so "17" gives 2017 and "18" gives 1918; for 2005 the window ends at
  // 2025, so "26" gives 1926. Text without separators is split by its length, six digits with a
  // short year and eight with a full one.
  const struct {
    std::string_view text;
    int currentYear;
    std::int32_t expected;
  } cases[] = {
      {"1/5/97", 1997, clock::standardDate(1997, 1, 5)},
      {" 1/05/97", 1997, clock::standardDate(1997, 1, 5)},
      {"01/05/97", 1997, clock::standardDate(1997, 1, 5)},
      {" 1/ 5/97", 1997, clock::standardDate(1997, 1, 5)},
      {"  /  /  ", 1997, 0},
      {"", 1997, 0},
      {"13/01/97", 1997, -1},  // month 13: no date, nothing carried into the year
      {"25/01/97", 1997, -1},
      {"2/30/97", 1997, -1},   // 30 February: nothing carried into March
      {"2/29/01", 1997, -1},
      {"12/32/99", 1997, -1},
      {"31/12/2026", 2026, -1},  // day first: month 31
      {"15/1/2027", 2026, -1},   // month 15
      {"1/15/2027", 2026, clock::standardDate(2027, 1, 15)},  // the whole year, not "20"
      {"12/31/2026", 2026, clock::standardDate(2026, 12, 31)},
      {"1/15/27", 2026, clock::standardDate(2027, 1, 15)},
      {"01-15-27", 2026, clock::standardDate(2027, 1, 15)},
      {"1-5-2027", 2026, clock::standardDate(2027, 1, 5)},
      {"123197", 1997, clock::standardDate(1997, 12, 31)},
      {"12312026", 1997, clock::standardDate(2026, 12, 31)},
      {"1/5/197", 1997, -1},     // a year of three digits
      {"1/5/97/3", 1997, -1},
      {"105/5/97", 1997, -1},
      {"15", 1997, -1},
      {"2/29/00", 1997, 72746},
      {"12/31/17", 1997, clock::standardDate(2017, 12, 31)},
      {"1/1/18", 1997, clock::standardDate(1918, 1, 1)},
      {"6/15/26", 2005, clock::standardDate(1926, 6, 15)},
      {"0/05/97", 1997, -1},                    // month 0
      {"1/00/97", 1997, -1},                    // day 0
      {"1/1/10", 2090, -1},                     // 2110 is past the range
      {"1/1", 1997, clock::standardDate(2000, 1, 1)},  // year 0 widened
  };
  for (const auto& c : cases)
    EXPECT_EQ(DEFORMAT(c.text, d1, c.currentYear), c.expected) << '"' << c.text << '"';
}

// Every date of the two-digit window comes back from its text.
TEST(Picture, DateTextRoundTripsInTheWindow) {
  // The current year 1997 makes the window exactly these hundred years, so each two-digit year has
  // one meaning. A date outside them would come back in another century.
  const Picture d1 = picture("d1");
  // ASSERT stops at the first bad date; with EXPECT one mistake could report up to 36525 of them.
  for (std::int32_t n = clock::standardDate(1918, 1, 1); n <= clock::standardDate(2017, 12, 31); ++n)
    ASSERT_EQ(DEFORMAT(FORMAT(n, d1), d1, 1997), n) << FORMAT(n, d1);
}

TEST(Picture, FormatAndDeformatTime) {
  const Picture t1 = picture("t1");
  // A time counts hundredths of a second since midnight, plus 1: 9:30 is 34200 seconds, so
  // 3420001. Values outside 1 to 8640000 show as midnight, and seconds are cut off, not rounded.
  const std::pair<std::int32_t, std::string_view> shown[] = {
      {1, " 0:00"},
      {0, " 0:00"},
      {3420001, " 9:30"},
      {8640000, "23:59"},
      {8640001, " 0:00"},
      {-1, " 0:00"},
      {clock::standardTime(10, 5, 30, 50), "10:05"}};
  for (const auto& [value, text] : shown) EXPECT_EQ(FORMAT(value, t1), text) << value;

  // Typed midnight gives 0, the same as empty text, and not 1. An hour may stand alone: "12" is
  // 43200 seconds, so 4320001.
  const std::pair<std::string_view, std::int32_t> typed[] = {
      {"9:30", 3420001}, {" 9:30", 3420001}, {"09:30", 3420001}, {"0:00", 0},   {" 0:00", 0},
      {"", 0},           {"0:01", 6001},     {"23:59", 8634001}, {"24:00", -1}, {"23:60", -1},
      {"12", 4320001}};
  for (const auto& [text, value] : typed)
    EXPECT_EQ(DEFORMAT(text, t1, 1997), value) << '"' << text << '"';
}

TEST(Picture, PatternPictures) {
  // A # place shows leading zeros and a < place blanks them: 1234 in "<<<-##" fills five places as
  // 01234 and shows " 12-34". A number with too many digits puts # in the digit places and keeps
  // the literals.
  const struct {
    std::string_view picture;
    std::int64_t value;
    std::string_view text;
  } cases[] = {
      {"P###-####P", 1234567, "123-4567"},
      {"P(###) ###-####P", 1234567890, "(123) 456-7890"},
      {"P# (###) ###-####P", 12345678901, "1 (234) 567-8901"},
      {"P###-####P", 123456, "012-3456"},    // zero fill restores a leading zero
      {"P###-####P", 12345678, "###-####"},  // too many digits
      {"P###-####P", INT64_MIN, "###-####"},
      {"P###-####P", -1234567, "123-4567"},  // no place for a sign
      {"P<<#P", 5, "  5"},
      {"P<<#P", 0, "  0"},
      {"P<<<-##P", 1234, " 12-34"},
      {"P---P", 5, "   "},  // no digit positions
  };
  for (const auto& c : cases) EXPECT_EQ(FORMAT(c.value, picture(c.picture)), c.text) << c.picture;

  // Literals are dropped and the digits read as one number. Text shorter than the pattern is not
  // padded on the right, so "12" stays 12.
  const struct {
    std::string_view picture, text;
    std::int64_t value;
  } typed[] = {
      {"P###-####P", "123-4567", 1234567},
      {"P###-####P", "012-3456", 123456},
      {"P(###) ###-####P", "(123) 456-7890", 1234567890},
      {"P<<#P", "  5", 5},
      {"P<<#P", " 12", 12},
      {"P<<#P", "1 2", 102},  // a blank in a digit place is a 0
      {"P###-####P", "12", 12},
  };
  for (const auto& c : typed)
    EXPECT_EQ(DEFORMAT(c.text, picture(c.picture), 1997), c.value) << c.text;
  // Text made of digits is laid out in the pattern just as the number would be.
  EXPECT_EQ(FORMAT("1234567", picture("P###-####P")), "123-4567");
}

}  // namespace
}  // namespace quillet::ui
