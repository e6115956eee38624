/*
 * Builds print jobs from card records, either for the list on screen or for a card file the caller
 * names. Both routes collect the records with interchange::listedCards, convert each with
 * PrintCardOf and name the job with jobTitle. The on-screen route borrows the application's record
 * buffer, so it puts the buffer back before it reports or prints; CardFilePrintJob leaves the
 * caller's buffer as the scan left it.
 */
#include "app/print_cards.h"

#include <vector>

#include "app/address_books.h"
#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/field_text.h"
#include "app/table_calls.h"
#include "base/fixed_text.h"
#include "interchange/card_export.h"
#include "runtime/window_runtime.h"
#include "tables/operation_codes.h"

namespace quillet::app {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kProgram = "Quillet";

// The lines of a multi-line field, without blank lines at the end.
std::vector<std::string> linesOf(std::span<const char> field) {
  std::vector<std::string> lines;
  // Clipped first, so the field's blank padding can't count as text. For example, "a", a break, an
  // empty line and "b" give three lines; the inner empty one is kept.
  std::string_view text = base::clip(base::textOf(field));
  while (!text.empty()) {
    const std::size_t br = text.find(kLineBreak);
    lines.emplace_back(base::clip(text.substr(0, br)));
    text.remove_prefix(br == std::string_view::npos ? text.size() : br + kLineBreak.size());
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// "Quillet - cards.qlt", and the tab's caption when it shows a part.
std::string jobTitle(std::string_view cardFile, std::string_view tab) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is used;
  // "books/cards.qlt" gives "cards.qlt".
  std::string title = std::string(kProgram) + " - " + std::string(cardFile.substr(cardFile.find_last_of('/') + 1));
  if (!tab.empty()) title += " - " + std::string(tab);
  return title;
}

void printShownList(runtime::PrintMode mode) {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  // The scan moves the card file's current record and fills the record
  // buffer: the shown card is made current again and the form keeps what
  // it showed, unsaved edits included.
  const cards::CardRecord shown = s.QLT;
  std::vector<cards::CardRecord> cards;
  std::string error;
  const bool read = interchange::listedCards(s.CardFile, s.QLT, {std::nullopt, ShownRecords(s)}, cards, error);
  // Position 0 means there is no record to return to. The saved copy is assigned after this call,
  // so whatever the call reads into the buffer gives way to the form's edits.
  if (s.CurrentPosition != 0) CardFileCall(tables::kGetByPointer, s.CurrentPosition);
  s.QLT = shown;
  // Checked only now, so that a failed scan also leaves the form and the current record restored.
  if (!read) {
    rt.messageBox(error, "Can't Print", runtime::MessageIcon::Exclamation, runtime::ButtonOk);
    return;
  }
  runtime::PrintJob job;
  job.title = jobTitle(clipped(s.CardFileName), ShowingAllCards(s) ? "" : rt.caption(s.CurrentTab));
  for (const cards::CardRecord& card : cards) job.cards.push_back(PrintCardOf(card));
  (void)rt.print(job, mode);
}

}  // namespace

runtime::PrintCard PrintCardOf(const cards::CardRecord& card) {
  runtime::PrintCard printed;
  const std::string first = clipped(card.FIRSTNAME), last = clipped(card.LASTNAME);
  printed.company = clipped(card.COMPANY);
  // The space goes in only between two names that are both present: "Ann" with an empty last name
  // prints as "Ann".
  printed.name = first.empty() || last.empty() ? first + last : first + " " + last;
  if (printed.name.empty()) printed.name = printed.company;
  printed.phones = linesOf(card.PHONES);
  printed.contents = linesOf(card.CONTENTS);
  return printed;
}

std::optional<runtime::PrintJob> CardFilePrintJob(tables::TableDeclaration& cardFile, cards::CardRecord& buffer,
                                                  std::string_view fileName,
                                                  const std::optional<std::string>& category, std::string& error) {
  std::vector<cards::CardRecord> cards;
  if (!interchange::listedCards(cardFile, buffer, {category, std::nullopt}, cards, error)) return std::nullopt;
  runtime::PrintJob job;
  job.title = jobTitle(fileName, category.value_or(""));
  for (const cards::CardRecord& card : cards) job.cards.push_back(PrintCardOf(card));
  return job;
}

void PrintCards() { printShownList(runtime::PrintMode::Print); }

void PrintPreview() { printShownList(runtime::PrintMode::Preview); }

}  // namespace quillet::app
