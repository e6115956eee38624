// What a print shows: the cards of a list, in the list's order, and the
// style they are printed in. The application fills it; the runtime lays it
// out on the pages of the printer it chooses (print_layout.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::runtime {

enum class PrintStyle {
  Cards,   // each card whole: name, company, phones, contents
  Phones,  // a phone list: one line a card
  Labels,  // address labels on a sheet: name, company, contents
};

// "cards", "phones", "labels"; nothing for another name.
std::optional<PrintStyle> printStyleNamed(std::string_view name);

// One card as it prints; texts without trailing blanks, lines without
// their breaks.
struct PrintCard {
  std::string name;  // "First Last", or the company of a card listed by it alone
  std::string company;
  std::vector<std::string> phones;
  std::vector<std::string> contents;
  friend bool operator==(const PrintCard&, const PrintCard&) = default;
};

struct PrintJob {
  std::string title;  // the document's name, and each page's heading
  PrintStyle style = PrintStyle::Cards;
  std::vector<PrintCard> cards;
};

enum class PrintMode {
  Print,    // the print dialog, then the printer (or a PDF file) it chose
  Preview,  // the pages on screen, printable from there
};

}  // namespace quillet::runtime
