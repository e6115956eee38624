// The posted error state of the process: the outcome of the last table
// operation that posted one, read by the application right after each call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/posted_error.h"

namespace quillet::tables {

struct TableDeclaration;

// Posts code `code` (not 0) for `file`: the text is the string table's entry
// without leading blanks, or "Unknown Error Posted <code>" when it has none,
// then `note` (what happened, as ": the file is empty" or ": disk full"),
// cut to 79 characters.
void postError(uint16_t code, const TableDeclaration* file, std::string_view note = {});
// Posts again what was posted before.
void restorePostedError(const PostedError& posted);

// Error code 0, no text, no file.
void clearPostedError();

const PostedError& postedError();
uint16_t errorCode();
const std::string& errorText();
const TableDeclaration* errorFile();

// The text posting `code` gives.
std::string errorTextFor(uint16_t code);

// What a write that stopped at a full disk adds to the text of its 5.
inline constexpr std::string_view kDiskFullNote = ": disk full";

// A failure the file layer answered with DOS code `code`, as the table
// layer tells it: the disk's own "disk full" (39, which has no text) is the
// refused write it is, 5 with kDiskFullNote; any other code keeps its text.
struct FileLayerFailure {
  uint16_t code = 0;
  std::string_view note;
};
FileLayerFailure fileLayerFailure(uint16_t code);
// Its text: the code's text and the note.
std::string fileLayerFailureText(uint16_t code);

}  // namespace quillet::tables
