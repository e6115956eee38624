/*
 * Turns the printed text of a run into sorted lists that can be compared. Both parsers split the
 * text into lines, look for a section's heading and then read the section's body with the same
 * index. Sorting drops the printed order, so two lists with the same cards compare equal.
 */
#include "tools/quillet-soak/play_output.h"

#include <algorithm>
#include <sstream>

namespace quillet::soak {

namespace {

std::vector<std::string> linesOf(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<Cards> recordListings(const std::string& out) {
  std::vector<Cards> listings;
  const std::vector<std::string> lines = linesOf(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("records of ")) continue;
    Cards cards;
    for (++i; i < lines.size() && lines[i].starts_with("  "); ++i) {
      const std::string card = lines[i].substr(2);
      if (card == "header" || card.starts_with("deleted ") || card == "(no name)") continue;
      cards.push_back(card);
    }
    --i;
    std::sort(cards.begin(), cards.end());
    listings.push_back(std::move(cards));
  }
  return listings;
}

std::vector<Shown> shownLists(const std::string& out) {
  std::vector<Shown> shows;
  const std::vector<std::string> lines = linesOf(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "--- DISPLAYQUILLET$WINDOW") continue;
    Shown s;
    for (++i; i < lines.size() && !lines[i].starts_with("--- ") && !lines[i].starts_with("records of "); ++i) {
      if (lines[i].starts_with("TabSheet: ")) s.allTab = lines[i].find("[ALL]") != std::string::npos;
      if (!lines[i].starts_with("CardListBox: ")) continue;
      // 13 is the length of "CardListBox: ". After "CardListBox: 3" the next three lines are taken
      // as rows by count, without testing them for a heading.
      const int rows = std::atoi(lines[i].c_str() + 13);
      for (int r = 0; r < rows && i + 1 < lines.size(); ++r) s.rows.push_back(lines[++i].substr(4));
    }
    --i;
    std::sort(s.rows.begin(), s.rows.end());
    shows.push_back(std::move(s));
  }
  return shows;
}

std::string describe(const Cards& cards) {
  std::string text = "[";
  // Only the opening bracket is there before the first card, so two cards give "[A; B]" and none
  // gives "[]".
  for (const std::string& c : cards) text += (text.size() > 1 ? "; " : "") + c;
  return text + "]";
}

}  // namespace quillet::soak
