// The check of a card file: the stored definition against the card
// declaration (the open refuses a file that differs), the table layer's
// check of its counters and keys, the engine's own check of the file, and
// the card rule that a card has at most one live version. When the card
// file has a details file beside it, the same checks of that file and that
// every row of it decodes. A row of a card that is gone is no fault (the
// next load that writes the files purges it); the check counts them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet::cards {

struct CardFileCheck {
  unsigned openError = 0;  // the open's posted error; then nothing was checked
  std::string openErrorText;
  std::vector<std::string> problems;  // one line each; none when the file is sound
  bool hasDetails = false;            // a details file was found beside it and checked
  std::size_t goneRows = 0;           // details rows of cards that are gone, which the load purges
  std::size_t tombstones = 0;         // and of deleted cards kept until the server has the deletion

  bool sound() const { return openError == 0 && problems.empty(); }
};

// Checks the card file at `path` on opens of its own for reading, which
// leave others' writes allowed: a program may have the file open meanwhile.
CardFileCheck CheckCardFile(const std::string& path);

}  // namespace quillet::cards
