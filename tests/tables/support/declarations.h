// Small table declarations for tests.
#pragma once

#include <string>
#include <vector>

#include "tables/table_declaration.h"

namespace quillet::tables::testing {

FieldDeclaration fieldDecl(uint8_t type, const std::string& label, uint16_t offset, uint16_t size,
                           uint16_t level = 1);

// A declaration with a buffer of its own: a 4-byte number, a 10-byte text
// and a group of two 2-byte numbers, with one unique key on the number.
struct SampleTable {
  SampleTable();
  std::string name = "sample";
  std::vector<char> buffer;
  TableDeclaration declaration;
};

}  // namespace quillet::tables::testing
