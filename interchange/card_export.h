// Exporting the live cards of an open card file, of one category or all,
// in list order (each card once, at its first list text).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cards/records.h"

namespace quillet::tables {
struct TableDeclaration;
}
namespace quillet::cards {
class CardFile;
class DetailsFile;
}  // namespace quillet::cards

namespace quillet::interchange {

enum class ExportFormat { VCard40, VCard30, Csv };

struct ExportOutcome {
  bool ok = false;
  std::string error;
  std::string text;  // the file's contents
  int exported = 0;
};

// Which cards: all, those of one category (compared without trailing
// blanks), or those at the given record positions (a tab's rows).
struct ExportChoice {
  std::optional<std::string> category;
  std::optional<std::set<std::uint32_t>> records;
};

// The cards of `choice` in list order, each once: false, with `error` set,
// when the card file cannot be read.
bool listedCards(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                 std::vector<cards::CardRecord>& cards, std::string& error);

// The cards of `choice` as `format`, each with the details `details` keeps
// for it (an empty set when the card file has no details file).
ExportOutcome exportCards(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                          const ExportChoice& choice = {});

}  // namespace quillet::interchange
