// File > Print... and Print Preview: the cards of the list shown, in its
// order, printed as cards, a phone list or address labels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/print_job.h"

namespace quillet::cards {
struct CardRecord;
}
namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::app {

// A card as it prints: "First Last" (the company for a card with no name),
// the phone and contents lines without blank lines at their ends.
runtime::PrintCard PrintCardOf(const cards::CardRecord& card);

// The print job of the cards of `category` (all when none) of the open card
// file `fileName`, read through `buffer`: nothing, with `error` set, when the file
// cannot be read.
std::optional<runtime::PrintJob> CardFilePrintJob(tables::TableDeclaration& cardFile, cards::CardRecord& buffer,
                                                  std::string_view fileName,
                                                  const std::optional<std::string>& category, std::string& error);

void PrintCards();    // PrintItem, accepted
void PrintPreview();  // PrintPreviewItem, accepted

}  // namespace quillet::app
