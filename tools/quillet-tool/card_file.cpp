#include "tools/quillet-tool/card_file.h"

#include <cstdio>

#include "tables/error_state.h"
#include "ui/program_clock.h"

namespace quillet::tool {

namespace {
// Longer than the program's own name variable: a tool is given real paths.
constexpr size_t kNameVariableLength = 4096;
}  // namespace

CardFile::CardFile(const std::string& path) : nameVariable(kNameVariableLength, ' ') {
  nameVariable.replace(0, std::min(path.size(), kNameVariableLength), path.substr(0, kNameVariableLength));
  cards::ClearRecord(record);
  declaration = cards::CardFileDeclaration(nameVariable, record);
}

bool CardFile::run(uint16_t code, std::string_view what, int32_t number) {
  tables::OperationArgs args;
  args.numbers[0] = number;
  tables::tableOperation(code, declaration, args);
  if (tables::errorCode() == 0) return true;
  reportPosted(what);
  return false;
}

void reportFailure(std::string_view what, unsigned code, const std::string& text) {
  std::fprintf(stderr, "quillet-tool: %.*s: %u %s\n", static_cast<int>(what.size()), what.data(), code, text.c_str());
}

void reportPosted(std::string_view what) { reportFailure(what, tables::errorCode(), tables::errorText()); }

cards::Stamp currentStamp() { return {ui::TODAY(), ui::CLOCK()}; }

std::string clipped(std::string_view field) {
  size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(field.substr(0, end + 1));
}

}  // namespace quillet::tool
