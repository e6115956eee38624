/*
 * Builds the line-by-line scripts of a soak run and mends them when the player refuses one.
 * Sessions are drawn from the caller's random generator, with a records line after each action.
 * These records lines are also the step marks that stepLines counts. repairScript reads the line
 * number out of the player's message and makes one change to the script there, either to a queued
 * answer or to the refused line.
 */
#include "tools/quillet-soak/session_script.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace quillet::soak {

namespace {

constexpr std::array<const char*, 8> kLastNames = {"Adams", "Baker", "Cole", "Dunn",
                                                   "Evans", "Fox",   "Grant", "Hill"};
constexpr std::array<const char*, 5> kFirstNames = {"Ann", "Bo", "Cy", "Di", "Ed"};
constexpr std::array<const char*, 3> kCategories = {"Home", "Work", "Club"};

template <typename T>
const char* pick(std::mt19937_64& random, const T& from) {
  // Both bounds of the distribution are inclusive, hence size() - 1; the array must not be empty,
  // or the bound would wrap around.
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

int number(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

std::string records() { return std::string("records ") + kCardFile; }

// One user action, as script lines.
std::vector<std::string> randomAction(std::mt19937_64& random) {
  // The limits below are cumulative percentages: rolls 41 to 56 save, so 16 in 100, and 96 to 100
  // restart, so 5 in 100. Changing one limit also changes the share of the next action.
  const int roll = number(random, 1, 100);
  if (roll <= 12) return {"click NewButton"};
  if (roll <= 27) return {std::string("enter LastNameEntry ") + pick(random, kLastNames)};
  if (roll <= 35) return {std::string("enter FirstNameEntry ") + pick(random, kFirstNames)};
  if (roll <= 40) return {std::string("enter CategoryCombo ") + pick(random, kCategories)};
  if (roll <= 56) return {"click SaveButton"};
  if (roll <= 63) return {"click DeleteButton"};
  if (roll <= 70) return {"click UndoButton"};
  if (roll <= 80) return {"row CardListBox " + std::to_string(number(random, 1, 6))};
  if (roll <= 84) return {"tab " + std::to_string(number(random, 1, 3))};
  // Letters A to H, the initials of kLastNames.
  if (roll <= 88) return {std::string("letter ") + static_cast<char>('A' + number(random, 0, 7))};
  if (roll <= 95)
    return {"click FindButton", std::string("type FindWhatEntry ") + pick(random, kLastNames),
            "click FindOkButton"};
  return {"restart"};
}

// The line number (from 1) quillet-play names in `problem`, or 0.
int problemLine(const std::string& problem, std::string_view& what) {
  // Returns -1 for a problem at start-up, which has no line number. what is left as a view into
  // problem, so it must not outlive that string.
  const std::size_t colon = problem.find(".play:");
  if (colon == std::string::npos) return 0;
  const char* at = problem.c_str() + colon + 6;
  if (std::string_view(at).starts_with(" at start-up: ")) {
    what = std::string_view(at + 14);
    return -1;
  }
  char* end = nullptr;
  const long line = std::strtol(at, &end, 10);
  // The number must have digits and end at a colon: ".play:12: text" gives 12, with " text" in
  // what.
  if (end == at || *end != ':') return 0;
  what = std::string_view(end + 1);
  return static_cast<int>(line);
}

// The line of the first show: answers for the start-up go before it.
std::size_t startLine(const Script& script) {
  for (std::size_t i = 0; i < script.lines.size(); ++i)
    if (script.lines[i] == "show") return i;
  return 0;
}

}  // namespace

std::string Script::text() const {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The first records line comes before any action, so a session of n actions has n + 1 of them, and
// step 0 of stepLines is the first action. An action of several lines, such as a find, still gets
// just one records line.
Script randomSession(std::mt19937_64& random, int actions) {
  Script s;
  s.lines = {std::string("profile ") + kCardFile, "show", records()};
  for (int i = 0; i < actions; ++i) {
    for (std::string& line : randomAction(random)) s.lines.push_back(std::move(line));
    s.lines.push_back(records());
  }
  s.actions = actions;
  return s;
}

Script reloadScript() {
  Script s;
  s.lines = {std::string("profile ") + kCardFile, records(), "show", records()};
  return s;
}

Script seedScript(std::mt19937_64& random) {
  Script s;
  s.lines = {std::string("new-file ") + kCardFile, std::string("profile ") + kCardFile};
  // Zero is a possible draw and leaves a file without cards.
  const int cards = number(random, 0, 4);
  for (int i = 0; i < cards; ++i)
    s.lines.push_back(std::string("add-card ") + kCardFile + " " + pick(random, kLastNames) + " | " +
                      pick(random, kFirstNames) + " | | 0 | " + (number(random, 0, 1) ? pick(random, kCategories) : ""));
  return s;
}

std::string stepLines(const Script& script, std::size_t step) {
  std::string lines;
  std::size_t seen = 0;
  for (const std::string& l : script.lines) {
    if (l.starts_with("records")) {
      // For step 0, the first records line raises seen to 1, the lines after it are collected, and
      // the second records line ends the loop.
      if (seen++ > step) break;
      continue;
    }
    if (seen == step + 1) lines += (lines.empty() ? "" : " / ") + l;
  }
  return lines.empty() ? "the program's close" : lines;
}

bool repairScript(Script& script, const std::string& problem) {
  std::string_view what;
  const int line = problemLine(problem, what);
  if (line == 0) return false;
  // Script lines count from 1 and the vector from 0. A start-up problem is placed at the first
  // show, the line that starts the program.
  const std::size_t at = line < 0 ? startLine(script) : static_cast<std::size_t>(line - 1);
  if (at >= script.lines.size() && line > 0) {
    // A box at the end, when the window closes: answered after the last line.
    if (what.find("with no queued answer") == std::string_view::npos) return false;
    script.lines.push_back("answer-box OK");
    return true;
  }
  if (what.find("with no queued answer") != std::string_view::npos) {
    if (what.find("message box") == std::string_view::npos) return false;  // a file dialog: not ours
    // The answer has to be queued before the line that brings up the box, so it takes that line's
    // place and pushes it one down.
    script.lines.insert(script.lines.begin() + static_cast<std::ptrdiff_t>(at), "answer-box OK");
    return true;
  }
  if (what.find("has no such button") != std::string_view::npos) {
    // The answer queued last before this line was OK: the box asks Yes or No.
    for (std::size_t i = at + 1; i-- > 0;) {
      std::string& l = script.lines[i];
      if (l == "answer-box OK") return l = "answer-box Yes", true;
      if (l == "answer-box Yes") return l = "answer-box No", true;
      if (l == "answer-box No") return l = "answer-box Cancel", true;
      if (l == "answer-box Cancel") return false;
    }
    return false;
  }
  // Anything else a user could not do here (a disabled button, a row or
  // tab that is not there): the line goes.
  if (line < 0 || script.lines[at] == "show" || script.lines[at].starts_with("records") ||
      script.lines[at].starts_with("profile"))
    return false;
  // The show, records and profile lines never get here. Losing a records line would shift the
  // number of every later step in stepLines.
  script.lines.erase(script.lines.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace quillet::soak
