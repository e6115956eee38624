// A card file as the tool uses it: the card file's declaration over a
// record buffer and name variable of its own, and the reporting of failed
// operations with their posted code and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cards/card_declarations.h"
#include "cards/records.h"
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::tool {

struct CardFile {
  explicit CardFile(const std::string& path);
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  // Runs the operation; false (after reporting "<what>: <code> <text>") when
  // it posted an error.
  bool run(uint16_t code, std::string_view what, int32_t number = 0);

  std::string nameVariable;
  cards::CardRecord record;
  tables::TableDeclaration declaration;
};

// Writes "quillet-tool: <what>: <code> <text>", and ": disk full" after a
// write that stopped at a full disk.
void reportFailure(std::string_view what, unsigned code, const std::string& text);
// reportFailure for the posted error.
void reportPosted(std::string_view what);

// Today and now as a created/changed stamp.
cards::Stamp currentStamp();

// A record's text field without trailing blanks.
std::string clipped(std::string_view field);
template <size_t N>
std::string clipped(const char (&field)[N]) {
  return clipped(std::string_view(field, N));
}

}  // namespace quillet::tool
