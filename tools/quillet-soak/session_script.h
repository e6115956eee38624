// The scripts of a soak session: random user actions on the main paths
// (new, type, save, delete, undo, tab, letter, find, row, reload), each
// followed by a look at the file on disk, and the changes that make a
// script runnable when the program shows a message box it did not expect
// or refuses an action.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace quillet::soak {

inline constexpr const char* kCardFile = "cards.qlt";

struct Script {
  std::vector<std::string> lines;
  int actions = 0;  // user actions in it

  std::string text() const;
};

// A session of `actions` random actions: the profile, a show that starts
// the program, the file's records, then each action and the records again.
Script randomSession(std::mt19937_64& random, int actions);

// The check after a fault: the file's records as the program finds it, then
// the program started on it (shown) and the records after its load.
Script reloadScript();

// The first card file of a chain: a few cards.
Script seedScript(std::mt19937_64& random);

// The lines between the step-th "records" line (from 0) and the next one:
// what the session did in that step, joined by " / ".
std::string stepLines(const Script& script, std::size_t step);

// Changes the script after quillet-play stopped with `problem` (its
// standard error, exit status 2) so that it can run on: a message box
// without an answer gets one, a refused line goes. False when nothing
// fits (the session is given up).
bool repairScript(Script& script, const std::string& problem);

}  // namespace quillet::soak
