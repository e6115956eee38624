/*
 * Holds the run-length coder to exact bytes and checks that its expander undoes it. A coded stream
 * alternates a count of literal bytes with those bytes and a count of further copies of the last
 * one; counts take seven bits a byte, low bits first. The compress helper sizes the output buffer
 * and hands back the coded length, and expandRecords is given a buffer of exactly the expected
 * length and fails if the stream does not fill it. Fixed cases pin the format and the damage
 * checks, and random input covers the round trip.
 */
#include "storage/page/run_length.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes repeated(std::size_t n, std::uint8_t b) { return Bytes(n, b); }
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The buffer has ten bytes to spare over the input. The returned length comes back through
// `result` as well, because an input without a run of four is reported by a length equal to the
// input's.
Bytes compress(const Bytes& in, std::size_t* result = nullptr) {
  Bytes out(in.size() + 10);
  const std::size_t n = compressRecords(out.data(), in.data(), in.size());
  if (result) *result = n;
  out.resize(n);
  return out;
}

// The first byte of a run travels as the last literal and only the others are counted: five 0x42
// become the literal 0x42 and the count 4. For 130 equal bytes the count is 129, coded 0x81 0x01
// (1 + 128). A stream ending in a run closes with a zero literal count; one ending in literals
// just stops.
TEST(RunLengthTest, CodesRunsOfFourOrMore) {
  struct Case {
    const char* name;
    Bytes in, coded;
  } cases[] = {
      {"run inside", {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43}, {0x02, 0x41, 0x42, 0x04, 0x01, 0x43}},
      {"exactly four", repeated(4, 0x07), {0x01, 0x07, 0x03, 0x00}},
      {"two-byte repeat", repeated(130, 0x55), {0x01, 0x55, 0x81, 0x01, 0x00}},
      {"two runs", concat(repeated(5, 1), concat({9}, repeated(4, 2))),
       {0x01, 0x01, 0x04, 0x02, 0x09, 0x02, 0x03, 0x00}},
      {"long literal", concat(Bytes{}, [] {
         Bytes b;
         for (int i = 0; i < 200; ++i) b.push_back(static_cast<std::uint8_t>(i));
         return concat(b, repeated(4, 0xEE));
       }()),
       [] {
         Bytes b{0xC9, 0x01};  // 201 literal bytes
         for (int i = 0; i < 200; ++i) b.push_back(static_cast<std::uint8_t>(i));
         return concat(b, {0xEE, 0x03, 0x00});
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compress(c.in), c.coded) << c.name;
    Bytes back(c.in.size());
    ASSERT_TRUE(expandRecords(back, c.coded)) << c.name;
    EXPECT_EQ(back, c.in) << c.name;
  }
}

// Runs of three and four or more at every place against the coder's
// eight-byte steps, in bytes that otherwise never repeat.
TEST(RunLengthTest, RunsAreFoundWhereverTheyFall) {
  for (std::size_t at = 0; at < 20; ++at) {
    for (std::size_t length : {3, 4, 5, 9}) {
      SCOPED_TRACE("run of " + std::to_string(length) + " at " + std::to_string(at));
      Bytes in;
      for (std::size_t k = 0; k < at; ++k) in.push_back(static_cast<std::uint8_t>(k));
      in.insert(in.end(), length, 0xEE);
      for (std::size_t k = 0; k < 11; ++k) in.push_back(static_cast<std::uint8_t>(0x40 + k));
      std::size_t n = 0;
      const Bytes coded = compress(in, &n);
      if (length < 4) {
        EXPECT_EQ(n, in.size());
        continue;
      }
      // For a run of 5 at 2 this builds 03 00 01 EE 04 0B and the eleven tail bytes. With `at`
      // below 20, each count fits in one byte.
      Bytes expected{static_cast<std::uint8_t>(at + 1)};
      expected.insert(expected.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at + 1));
      expected.push_back(static_cast<std::uint8_t>(length - 1));
      expected.push_back(11);
      expected.insert(expected.end(), in.end() - 11, in.end());
      EXPECT_EQ(coded, expected);
    }
  }
}

// Two neighbouring runs of three do not add up to one of four, and empty input gives length 0.
TEST(RunLengthTest, InputWithoutRunIsReportedUncoded) {
  for (const Bytes& in : {Bytes{}, Bytes{1, 1, 1, 2, 2, 2, 3}, Bytes{5}}) {
    std::size_t n = 0;
    compress(in, &n);
    EXPECT_EQ(n, in.size());
  }
}

TEST(RunLengthTest, ExpandStopsAtTheExpectedLength) {
  // The final zero-length literal after a trailing run is never read.
  Bytes out(4);
  ASSERT_TRUE(expandRecords(out, Bytes{0x01, 0x07, 0x03}));
  EXPECT_EQ(out, repeated(4, 7));
}

// The expander has to bound each count by both buffers. One literal and nine copies overrun an
// output of four, a copy count with no byte before it has nothing to repeat, and zero counts may
// not pass for progress: the last case produces one byte of four.
TEST(RunLengthTest, DamagedStreamsAreRejected) {
  struct Case {
    const char* name;
    Bytes in;
    std::size_t length;
  } cases[] = {
      {"empty input", {}, 3},
      {"literal past input", {0x05, 1, 2}, 5},
      {"literal past output", {0x05, 1, 2, 3, 4, 5}, 4},
      {"repeat past output", {0x01, 1, 0x09}, 4},
      {"repeat before any byte", {0x00, 0x03}, 3},
      {"number cut off", {0x81}, 3},
      {"number too long", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 3},
      {"input ends early", {0x01, 1, 0x01}, 4},
      {"empty groups only", {0x01, 1, 0x00, 0x00, 0x00, 0x00, 0x00}, 4},
  };
  for (const Case& c : cases) {
    Bytes out(c.length);
    EXPECT_FALSE(expandRecords(out, c.in)) << c.name;
  }
}

TEST(RunLengthTest, RandomRoundTrips) {
  const unsigned seed = tree_test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 300; ++round) {
    Bytes in;
    const int pieces = rng() % 20;
    for (int p = 0; p < pieces; ++p) {
      const std::uint8_t b = rng() % 4;
      // Only four byte values occur, so neighbouring pieces often join into longer runs; a third
      // of the pieces reach up to 299 bytes.
      in.insert(in.end(), rng() % 3 == 0 ? rng() % 300 : rng() % 4, b);
    }
    std::size_t n = 0;
    Bytes coded = compress(in, &n);
    // An equal length means no run was found or the coding came out just as long, as four equal
    // bytes do.
    if (n == in.size()) continue;
    EXPECT_LE(n, in.size() + 10);
    Bytes back(in.size());
    ASSERT_TRUE(expandRecords(back, coded));
    ASSERT_EQ(back, in);
  }
}

}  // namespace
}  // namespace quillet::storage
