// A card file as the tool uses it: the card-file handle (a name variable
// long enough for real paths), with the reporting of failed operations with
// their posted code and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "cards/card_file_names.h"
#include "cards/records.h"

namespace quillet::tool {

class CardFile : public cards::CardFile {
 public:
  // A card file to open: `path`, or a bare name's NAME.qlt (an older NAME.KSF
  // when only that exists). A file the command makes is named with
  // cards::NameToMake first.
  explicit CardFile(const std::string& path, cards::FileKind kind = cards::FileKind::Card)
      : cards::CardFile(cards::NameToOpen(path), kind) {}

  // Runs the operation; false (after reporting "<what>: <code> <text>") when
  // it posted an error. Stands for the handle's run in the tool.
  bool run(uint16_t code, std::string_view what, int32_t number = 0);
  // Opens the file to read it through, as the program's load does: read
  // only and denying writers, so that no read takes a lock or reads the
  // header again. A file another program has open for writing is opened
  // shared instead, every read then locking as it must. False after
  // reporting "<what>: <code> <text>".
  bool openForReading(std::string_view what);
};

// Writes "quillet-tool: <what>: <code> <text>", and ": disk full" after a
// write that stopped at a full disk.
void reportFailure(std::string_view what, unsigned code, const std::string& text);
// reportFailure for the posted error.
void reportPosted(std::string_view what);

// A record's text field without trailing blanks.
std::string clipped(std::string_view field);
template <size_t N>
std::string clipped(const char (&field)[N]) {
  return clipped(std::string_view(field, N));
}

}  // namespace quillet::tool
