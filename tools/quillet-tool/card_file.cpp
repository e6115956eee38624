/*
 * Wraps the card-file handle's operations so that a failure is printed to standard error with its
 * posted code and text, and the caller only has to test a bool.
 */
#include "tools/quillet-tool/card_file.h"

#include <cstdio>

#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::tool {

bool CardFile::run(uint16_t code, std::string_view what, int32_t number) {
  if (cards::CardFile::run(code, number).ok()) return true;
  reportPosted(what);
  return false;
}

bool CardFile::openForReading(std::string_view what) {
  // Calls the base class's run, which prints nothing, because a locked file is an expected result
  // here and leads to the shared open below. Any other error is reported at once.
  const cards::Outcome alone = cards::CardFile::run(tables::kOpenTable, tables::kModeReadDenyWrite);
  if (alone.ok()) return true;
  if (alone.code != tables::kFileAlreadyLocked) {
    reportPosted(what);
    return false;
  }
  return run(tables::kOpenTable, what, tables::kModeReadDenyNone);
}

void reportFailure(std::string_view what, unsigned code, const std::string& text) {
  // A string_view need not end in a null character, so its length is passed along with it.
  std::fprintf(stderr, "quillet-tool: %.*s: %u %s\n", static_cast<int>(what.size()), what.data(), code, text.c_str());
}

void reportPosted(std::string_view what) { reportFailure(what, tables::errorCode(), tables::errorText()); }

std::string clipped(std::string_view field) { return std::string(base::clip(field)); }

}  // namespace quillet::tool
