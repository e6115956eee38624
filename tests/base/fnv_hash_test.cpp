// The hash every machine computes alike: the published FNV-1a test values.
#include "base/fnv_hash.h"

#include <gtest/gtest.h>

namespace quillet::base {
namespace {

TEST(FnvHash, MatchesThePublishedValues) {
  static_assert(fnv1a64("") == 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
  EXPECT_EQ(fnv1a64Hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a64Hex(""), "cbf29ce484222325");
  EXPECT_NE(fnv1a64Hex(std::string_view("\0", 1)), fnv1a64Hex(""));
}

}  // namespace
}  // namespace quillet::base
