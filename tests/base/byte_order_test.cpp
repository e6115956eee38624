/*
 * Pins the byte layout of the integer helpers, using unequal bytes so that a swapped order shows,
 * and then the failure rules of the reader and writer: what does not fit moves no position, and a
 * failed reader stays failed.
 */
#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace quillet::base {
namespace {

TEST(ByteOrder, LoadsAndStoresBothOrders) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0xFE};
  EXPECT_EQ(loadLe16(bytes), 0x0201);
  EXPECT_EQ(loadBe16(bytes), 0x0102);
  EXPECT_EQ(loadLe32(bytes), 0xFE030201u);
  EXPECT_EQ(loadBe32(bytes), 0x010203FEu);

  std::uint8_t out[4] = {};
  storeLe32(out, 0xFE030201u);
  EXPECT_EQ(std::to_array(out), std::to_array(bytes));
  storeBe32(out, 0x010203FEu);
  EXPECT_EQ(std::to_array(out), std::to_array(bytes));
  storeLe16(out, 0xBEEF);
  storeBe16(out + 2, 0xBEEF);
  EXPECT_EQ(std::to_array(out), (std::array<std::uint8_t, 4>{0xEF, 0xBE, 0xBE, 0xEF}));
}

TEST(ByteOrder, AppendsToAnyByteContainerAndLoadsAnyWidth) {
  std::vector<std::uint8_t> v;
  appendLe16(v, 0x0201);
  appendBe16(v, 0x0304);
  appendLe32(v, 0x08070605u);
  appendBe32(v, 0x090A0B0Cu);
  EXPECT_EQ(v, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  std::basic_string<std::uint8_t> s;
  appendBe32(s, 0xFF000001u);
  EXPECT_EQ(loadBe32(s.data()), 0xFF000001u);
  EXPECT_EQ(loadLe(v.data(), 3), 0x030201u);
  // Starts at the byte 5 and takes eight, ending exactly at the vector's last byte, 12.
  EXPECT_EQ(loadLe(v.data() + 4, 8), 0x0C0B0A0908070605u);
  EXPECT_EQ(loadLe(v.data(), 0), 0u);
  // Holds at compile time, so loadLe32 must stay constexpr; 0x80 checks the top bit.
  static_assert(loadLe32(std::array<std::uint8_t, 4>{1, 0, 0, 0x80}.data()) == 0x80000001u);
}

TEST(ByteOrder, ReaderReportsTruncationAndStaysPut) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0xAA, 0xBB, 0xCC};
  ByteReader r(bytes);
  EXPECT_EQ(r.le16(), 0x1234);
  EXPECT_EQ(r.u8(), 0xAA);
  EXPECT_FALSE(r.truncated());
  EXPECT_EQ(r.le32(), 0u) << "only two bytes remain";
  EXPECT_TRUE(r.truncated());
  EXPECT_EQ(r.position(), 3u);
  // Two bytes are still unread at position 3, yet the earlier failure makes this read give 0.
  EXPECT_EQ(r.u8(), 0) << "truncation is sticky";
  EXPECT_TRUE(r.bytes(1).empty());

  ByteReader s(bytes);
  // Reading exactly to the end is no truncation; the skip after it is what fails.
  EXPECT_EQ(s.bytes(5).size(), 5u);
  EXPECT_EQ(s.remaining(), 0u);
  EXPECT_FALSE(s.truncated());
  EXPECT_FALSE(s.skip(1));
}

TEST(ByteOrder, WriterReportsOverflowAndWritesNothingPastTheEnd) {
  std::array<std::uint8_t, 5> out{};
  ByteWriter w(out);
  w.be16(0x0102);
  w.u8(0x03);
  EXPECT_FALSE(w.overflowed());
  // Four bytes do not fit in the remaining two, and those two stay 0: a value is written whole or
  // not at all.
  w.le32(0xFFFFFFFF);
  EXPECT_TRUE(w.overflowed());
  EXPECT_EQ(out, (std::array<std::uint8_t, 5>{1, 2, 3, 0, 0}));
  EXPECT_EQ(w.position(), 3u);
}

}  // namespace
}  // namespace quillet::base
