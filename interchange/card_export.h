// Exporting the live cards of an open card file, of one category or all,
// in list order (each card once, at its first list text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cards/records.h"
#include "interchange/export_target.h"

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
  std::string text;  // the file's contents (empty when written to a sink)
  int exported = 0;
};

// Which cards: all, those of one category (compared without trailing
// blanks), or those at the given record positions (a tab's rows).
struct ExportChoice {
  std::optional<std::string> category;
  std::optional<std::set<std::uint32_t>> records;
};

// The record positions of the cards of `choice` in list order, each once:
// false, with `error` set, when the card file cannot be read. Only the list
// texts are held while sorting, never the cards.
bool listedRecords(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                   std::vector<std::uint32_t>& records, std::string& error);

// The cards of `choice` in list order, each once: false, with `error` set,
// when the card file cannot be read.
bool listedCards(tables::TableDeclaration& cardFile, const cards::CardRecord& buffer, const ExportChoice& choice,
                 std::vector<cards::CardRecord>& cards, std::string& error);

// The cards of `choice` as `format`, each with the details `details` keeps
// for it (an empty set when the card file has no details file).
ExportOutcome exportCards(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                          const ExportChoice& choice = {});

// The export's text goes to its sink in pieces of about this size.
inline constexpr std::size_t kExportPieceBytes = 64 * 1024;

// As exportCards, the text handed to `sink` as it is made rather than held:
// false, with `error` set when the card file cannot be read (a refusing
// sink sets its own), and `exported` the cards handed over.
bool exportCardsTo(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                   const ExportChoice& choice, const ExportSink& sink, ExportOutcome& out);

// Exports the cards of `choice` as `format` straight to `path` (written as
// writeExport writes, export_target.h), never held whole. On a failure a
// file `path` is left as it was. `protectedFile` is the card file in use.
ExportOutcome exportToFile(cards::CardFile& cardFile, cards::DetailsFile& details, ExportFormat format,
                           const ExportChoice& choice, const std::string& path, const std::string& protectedFile);

}  // namespace quillet::interchange
