/*
 * Checks the lookup from error code to text: sample entries, codes that must have none, and the
 * size of the whole table.
 */
#include "resources/error_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::resources {
namespace {

TEST(ErrorTexts, EntriesByCode) {
  const std::pair<int, std::string_view> cases[] = {
      {2, "File Not Found"},
      {33, "Record Not Available"},
      {35, "Record Not Found"},
      {56, "LOGOUT Already Active"},
      {78, "Invalid Number Of Parameters "},  // ends with a blank
      {81, "Unknown Error Posted"},
      {89, "Record Changed By Another Station"},
      {90, "File Is Damaged"},
      {301, "Invalid Function"},
      {339, "Handle Disk Full"},
      {350, "Not Supported "},
      {357, "Adapter/Hardware Failure"},
      {391, "Unknown Error"},
  };
  for (const auto& [code, text] : cases) {
    // Stops the test on a missing entry, since the next line dereferences the result.
    ASSERT_TRUE(errorText(code).has_value()) << code;
    EXPECT_EQ(*errorText(code), text) << code;
  }
}

TEST(ErrorTexts, CodesWithoutEntry) {
  for (int code : {0, 1, 6, 9, 31, 34, 91, 99, 300, 314, 340, 349, 373, 379, 389, 392, 401, -5})
    EXPECT_FALSE(errorText(code).has_value()) << code;
}

TEST(ErrorTexts, TableIsComplete) {
  int low = 0, dos = 0;
  // Counting over 0 to 999 catches an entry added or dropped that the samples miss; 300 splits the
  // two groups, so 90 counts as low and 301 as dos.
  for (int code = 0; code < 1000; ++code) {
    if (!errorText(code)) continue;
    (code < 300 ? low : dos) += 1;
  }
  EXPECT_EQ(low, 39);  // 2 ... 90
  EXPECT_EQ(dos, 72);  // 301 ... 391
}

}  // namespace
}  // namespace quillet::resources
