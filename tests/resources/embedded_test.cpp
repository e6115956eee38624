/*
 * Looks up files built into the program by relative name: a known one has content, an unknown or
 * empty name gives no value, and the list of names is sorted and contains the known file.
 */
#include "resources/embedded.h"

#include <algorithm>

#include <gtest/gtest.h>

using quillet::resources::embeddedFile;
using quillet::resources::embeddedFileNames;

TEST(Embedded, FindsFilesByRelativeName) {
  auto texts = embeddedFile("error_texts.txt");
  ASSERT_TRUE(texts.has_value());
  EXPECT_FALSE(texts->empty());
  EXPECT_FALSE(embeddedFile("missing.txt").has_value());
  EXPECT_FALSE(embeddedFile("").has_value());

  auto names = embeddedFileNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "error_texts.txt"), names.end());
}
