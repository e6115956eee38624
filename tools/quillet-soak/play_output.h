// What the soak reads from quillet-play's output: the live cards of each
// "records" listing and the card list of each "show".
#pragma once

#include <string>
#include <vector>

namespace quillet::soak {

// The live cards of one listing: their list texts, sorted. Deleted
// versions, the header and cards with no name and no company (which a
// load removes) are left out.
using Cards = std::vector<std::string>;

struct Shown {
  bool allTab = false;            // the "ALL" tab is the selected one
  std::vector<std::string> rows;  // the card list's rows, sorted
};

// Every complete "records" listing, in order.
std::vector<Cards> recordListings(const std::string& out);
// Every "show" of the main window, in order.
std::vector<Shown> shownLists(const std::string& out);

// The cards as one line, for reports.
std::string describe(const Cards& cards);

}  // namespace quillet::soak
