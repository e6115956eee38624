/*
 * Tests filters written as text, which are compiled against a list of fields and then evaluated on
 * raw record bytes. compile resolves the field names and returns false with a message when the
 * filter is malformed; matches reads the values at the fields' offsets. One expression object can
 * be compiled again, after a success or a failure. The tests cover comparisons and logic, the
 * exact error messages, the limits on depth and length, and short names that fit two fields.
 */
#include "tables/filter_expression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quillet::tables {
namespace {

// A small record: 10-byte fixed text, signed 32-bit, zero-terminated text,
// 2-byte packed decimal with one place.
struct Fixture {
  // Each entry gives name, type, offset, size and decimal places. The fields follow each other
  // without gaps and end at 22 + 2 = 24, the record size used below.
  std::vector<FilterField> fields = {
      {"T:NAME", 18, 0, 10, 0},
      {"T:AGE", 6, 10, 4, 0},
      {"T:CITY", 19, 14, 8, 0},
      {"T:AMOUNT", 10, 22, 2, 1},
  };
  // Lays out one record by hand. Lengths are not checked: a name may have at most 10 characters
  // and a city at most 7, so that its closing zero remains.
  std::vector<uint8_t> record(const char* name, int32_t age, const char* city, uint8_t b0,
                              uint8_t b1) {
    std::vector<uint8_t> r(24, 0);
    std::memset(r.data(), ' ', 10);
    std::memcpy(r.data(), name, std::strlen(name));
    // Stores the number low byte first, so -3 becomes FD FF FF FF. It is made unsigned first so
    // that the shift brings in zeros.
    for (int i = 0; i < 4; ++i) r[10 + i] = static_cast<uint8_t>(static_cast<uint32_t>(age) >> (8 * i));
    std::memcpy(r.data() + 14, city, std::strlen(city));
    r[22] = b0;
    r[23] = b1;
    return r;
  }
};

TEST(FilterExpression, EvaluatesAgainstTheRecord) {
  Fixture f;
  // The first half byte is the sign and the other three are digits: 01 25 is plus 125, which with
  // one decimal place gives 12.5. In the next record, 10 05 is minus 005, or -0.5.
  auto smith = f.record("Smith", 42, "Oslo", 0x01, 0x25);    // amount 12.5
  auto jones = f.record("Jones", -3, "Rome\0xx", 0x10, 0x05);  // amount -0.5
  struct Case {
    const char* filter;
    bool smith, jones;
  } cases[] = {
      {"T:NAME = 'Smith'", true, false},
      {"name = \"Smith\"", true, false},      // short name, no case, trailing blanks ignored
      {"T:AGE > 40", true, false},
      {"age < 0", false, true},
      {"age >= -3 AND age <= 42", true, true},
      {"NOT (age > 0) | city = 'Oslo'", true, true},
      {"city <> 'Oslo'", false, true},
      {"amount = 12.5", true, false},
      {"amount < 0", false, true},
      {"age", true, true},                    // non-zero number is true
      {"~ name", false, false},               // non-blank text is true
      {"(age > 100 or name = 'Jones') and city = 'Rome'", false, true},
      {"name < 'K'", false, true},
  };
  for (const Case& c : cases) {
    FilterExpression e;
    std::string error;
    // ASSERT ends the test on a filter that doesn't compile, since the two results below would
    // then mean nothing.
    ASSERT_TRUE(e.compile(c.filter, f.fields, error)) << c.filter << ": " << error;
    EXPECT_EQ(e.matches(smith), c.smith) << c.filter;
    EXPECT_EQ(e.matches(jones), c.jones) << c.filter;
  }
}

// Positions count from 1, and the end of the filter is one past its last character: "age >" has
// five characters, so the missing value is reported at 6. A malformed number is reported where it
// starts.
TEST(FilterExpression, RefusesMalformedFilters) {
  Fixture f;
  struct Case {
    const char* filter;
    const char* error;
  } cases[] = {
      {"", "expected a value but found end of filter at position 1"},
      {"age >", "expected a value but found end of filter at position 6"},
      {"(age > 1", "expected \")\" but found end of filter at position 9"},
      {"salary > 1", "unknown field \"salary\" at position 1"},
      {"name = 'Smith", "unterminated text at position 8"},
      {"age > 1 2", "unexpected \"2\" at position 9"},
      {"age # 3", "unexpected character \"#\" at position 5"},
      {"age > 1.2.3", "malformed number at position 7"},
  };
  for (const Case& c : cases) {
    FilterExpression e;
    std::string error;
    EXPECT_FALSE(e.compile(c.filter, f.fields, error)) << c.filter;
    EXPECT_EQ(error, c.error) << c.filter;
    // After a failed compile the expression matches no record, so a refused filter can't let
    // records through.
    EXPECT_FALSE(e.matches(f.record("x", 1, "y", 0, 0)));
  }
}

// Parsing and evaluating recurse over the filter, so its depth and size are
// bounded rather than left to the stack.
TEST(FilterExpression, RefusesFiltersTooDeepOrTooLong) {
  Fixture f;
  std::string error;
  // Repeats the opening text n times before a simple comparison. Only parentheses need closing
  // again; "not " nests without any closing part.
  auto nested = [](const std::string& open, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += "age > 1";
    if (open == "(")
      for (int i = 0; i < n; ++i) s += ")";
    return s;
  };
  FilterExpression e;
  // A depth of 64 must still be accepted, so the limit may not be lowered below that.
  EXPECT_TRUE(e.compile(nested("(", 64), f.fields, error)) << error;
  EXPECT_TRUE(e.matches(f.record("x", 2, "y", 0, 0)));
  for (const std::string& filter : {nested("(", 100000), nested("not ", 100000)}) {
    EXPECT_FALSE(e.compile(filter, f.fields, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  }
  std::string chain = "age > 1";
  // A chain of "or" has no nesting in its text, so the length limit has to stop it. This one has 7
  // + 100,000 * 11 = 1,100,007 characters.
  for (int i = 0; i < 100000; ++i) chain += " or age > 1";
  EXPECT_FALSE(e.compile(chain, f.fields, error));
  EXPECT_NE(error.find("filter longer than"), std::string::npos) << error;
}

// The short name fits both fields, so it is refused and not settled by field order. The full name
// with its prefix is unambiguous, and its case doesn't matter.
TEST(FilterExpression, AmbiguousShortNameIsRefused) {
  std::vector<FilterField> fields = {{"A:NAME", 18, 0, 4, 0}, {"B:NAME", 18, 4, 4, 0}};
  FilterExpression e;
  std::string error;
  EXPECT_FALSE(e.compile("name = 'x'", fields, error));
  EXPECT_TRUE(e.compile("b:name = 'x'", fields, error));
}

}  // namespace
}  // namespace quillet::tables
