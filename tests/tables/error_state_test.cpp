// The posted error state: texts by code, unknown codes, clearing.
#include "tables/error_state.h"

#include <gtest/gtest.h>

#include "tables/table_declaration.h"

namespace quillet::tables {
namespace {

// Codes without a text of their own get "Unknown Error Posted" and the number, while 391 has the
// plain "Unknown Error" as its text. The trailing blanks of 78 and 350 belong to the texts and are
// compared.
TEST(ErrorState, TextsByCode) {
  struct Case {
    uint16_t code;
    const char* text;
  } cases[] = {
      {2, "File Not Found"},
      {47, "Invalid Record Declaration"},
      {78, "Invalid Number Of Parameters "},
      {89, "Record Changed By Another Station"},
      {301, "Invalid Function"},
      {350, "Not Supported "},
      {391, "Unknown Error"},
      {99, "Unknown Error Posted 99"},
      {314, "Unknown Error Posted 314"},
      {1, "Unknown Error Posted 1"},
      {65535, "Unknown Error Posted 65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorTextFor(c.code), c.text) << c.code;
}

// The posted error keeps the address of the table, so it is cleared before the local declaration
// goes out of scope.
TEST(ErrorState, PostAndClear) {
  TableDeclaration table;
  postError(35, &table);
  EXPECT_EQ(errorCode(), 35);
  EXPECT_EQ(errorText(), "Record Not Found");
  EXPECT_EQ(errorFile(), &table);
  clearPostedError();
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(errorFile(), nullptr);
}

}  // namespace
}  // namespace quillet::tables
