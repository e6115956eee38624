// Exporting the live cards of an open card file, of one category or all,
// in list order (each card once, at its first list text).
#pragma once

#include <optional>
#include <string>

#include "cards/records.h"

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::interchange {

enum class ExportFormat { VCard40, VCard30, Csv };

struct ExportOutcome {
  bool ok = false;
  std::string error;
  std::string text;  // the file's contents
  int exported = 0;
};

// `category`: only cards of this category (compared without trailing
// blanks); none for every card.
ExportOutcome exportCards(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer,
                          ExportFormat format, const std::optional<std::string>& category);

}  // namespace quillet::interchange
