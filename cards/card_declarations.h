// The table declarations of the card file ("QLT:") and the change file
// ("CHG:"): the 813-byte record of 16 fields with its one key CREATEDKEY,
// over the application's record buffer and file name variable.
#pragma once

#include <span>
#include <string_view>

#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

// The declaration of a file whose labels carry `prefix` ("QLT" or "CHG").
tables::TableDeclaration MakeRecordDeclaration(std::string_view prefix,
                                               std::span<const char> nameVariable,
                                               CardRecord& record);

tables::TableDeclaration CardFileDeclaration(std::span<const char> nameVariable, CardRecord& record);
tables::TableDeclaration ChangeFileDeclaration(std::span<const char> nameVariable,
                                               CardRecord& record);

}  // namespace quillet::cards
