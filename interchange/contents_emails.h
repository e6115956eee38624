// The e-mail addresses a card's contents hold: the lines an import writes
// for an address ("Email (Home): anna@example.org" from a vCard, "E-mail
// Address: ..." or "E-mail (Work): ..." from a CSV), and a line that is an
// address and nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::interchange {

struct ContentsEmail {
  std::string address;
  std::string label;  // the line's "(Home)" or "(Work)" type; empty without one
};

// The addresses in `contents` (lines broken by CR LF, LF or CR) in the
// order of their lines, each one once (compared ignoring ASCII case).
std::vector<ContentsEmail> contentsEmails(std::string_view contents);

// True for a text that is clearly one address: a local part and a dotted
// domain around one "@", no blanks, no brackets or quotes.
bool looksLikeAddress(std::string_view text);

}  // namespace quillet::interchange
