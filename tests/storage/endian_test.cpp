/*
 * Checks the loads and stores of both byte orders, then the bounded reader and writer that step
 * through a buffer. A value that does not fit leaves the position where it was and raises a flag.
 */
#include "storage/endian.h"

#include <gtest/gtest.h>

#include <array>

namespace quillet::storage {
namespace {

TEST(EndianTest, LoadsAndStoresBothOrders) {
  // The 0xFE is the low byte for loadBe32; sign extension there would spoil the three bytes above
  // it.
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

TEST(EndianTest, ReaderReportsTruncationAndStaysPut) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0xAA, 0xBB, 0xCC};
  ByteReader r(bytes);
  EXPECT_EQ(r.le16(), 0x1234);
  EXPECT_EQ(r.u8(), 0xAA);
  EXPECT_FALSE(r.truncated());
  EXPECT_EQ(r.le32(), 0u) << "only two bytes remain";
  EXPECT_TRUE(r.truncated());
  EXPECT_EQ(r.position(), 3u);
  // Two bytes remain, so this read would fit; the earlier failure alone refuses it.
  EXPECT_EQ(r.u8(), 0) << "truncation is sticky";
  EXPECT_TRUE(r.bytes(1).empty());

  ByteReader s(bytes);
  EXPECT_EQ(s.bytes(5).size(), 5u);
  EXPECT_EQ(s.remaining(), 0u);
  EXPECT_FALSE(s.truncated());
  EXPECT_FALSE(s.skip(1));
}

TEST(EndianTest, WriterReportsOverflowAndWritesNothingPastTheEnd) {
  std::array<std::uint8_t, 5> out{};
  ByteWriter w(out);
  w.be16(0x0102);
  w.u8(0x03);
  EXPECT_FALSE(w.overflowed());
  // Two zero bytes remain, and a partly written 0xFFFFFFFF would show in them.
  w.le32(0xFFFFFFFF);
  EXPECT_TRUE(w.overflowed());
  EXPECT_EQ(out, (std::array<std::uint8_t, 5>{1, 2, 3, 0, 0}));
  EXPECT_EQ(w.position(), 3u);
}

}  // namespace
}  // namespace quillet::storage
