#include "resources/embedded.h"

#include <gtest/gtest.h>

TEST(Embedded, FindsFilesByRelativeName) {
  auto probe = quillet::resources::embeddedFile("probe.txt");
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(*probe, "hello\n");
  EXPECT_FALSE(quillet::resources::embeddedFile("missing.txt").has_value());
}
