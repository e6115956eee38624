#include "app/chosen_file_check.h"

#include <string>
#include <vector>

#include "app/app_runtime.h"
#include "cards/card_file.h"
#include "runtime/window_runtime.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::app {

namespace {

constexpr std::string_view kOpenFailureCaption = "Can't Open Quillet File";

// Reads the file through under a handle of its own (VALIDATEFILE, for
// reading and writing); when writing is refused, opens it for reading only.
std::uint16_t probe(std::span<const char> nameVariable) {
  cards::CardFile probe(std::string_view(nameVariable.data(), nameVariable.size()), cards::FileKind::Card,
                        nameVariable.size());
  // A command posts nothing when it succeeds: nothing earlier may be taken
  // for its outcome.
  tables::clearPostedError();
  std::uint16_t code = probe.run(tables::kSendCommand, "VALIDATEFILE").code;
  probe.release();
  if (code == tables::kAccessDenied) {
    tables::clearPostedError();
    code = probe.run(tables::kOpenTable, tables::kModeReadDenyWrite).code;
    probe.release();
  }
  // Nor does the check leave anything posted for the next such operation
  // (a record count) to seem to fail with.
  tables::clearPostedError();
  return code;
}

void showOpenProblem(std::string_view name, std::string_view problem) {
  Runtime().messageBox(std::string(name) + "|" + std::string(problem), kOpenFailureCaption,
                       runtime::MessageIcon::Exclamation, runtime::ButtonOk);
}

}  // namespace

bool ChosenFileIsDamaged(std::span<const char> nameVariable) { return probe(nameVariable) == tables::kFileDamaged; }

std::uint16_t ChosenCardFileProblem(std::span<const char> nameVariable) { return probe(nameVariable); }

void ShowOpenFailure(std::string_view name, std::uint16_t code) {
  switch (code) {
    case tables::kFileDamaged: return ShowDamagedFile(name);
    case tables::kFileNotFound:
    case tables::kPathNotFound: return showOpenProblem(name, "There is no such file.");
    case tables::kInvalidDataFile:
    case tables::kInvalidRecordDeclaration: return showOpenProblem(name, "This is not a Quillet card file.");
    case tables::kAccessDenied: return showOpenProblem(name, "You may not read this file.");
    // Another copy of the program (or another program) has the file open.
    case tables::kFileAlreadyLocked:
      return showOpenProblem(name,
                             "is in use by another copy of Quillet or by another program.|"
                             "Close it there, or open another card file.");
    default: return showOpenProblem(name, tables::errorTextFor(code));
  }
}

void ShowDamagedFile(std::string_view name) {
  Runtime().messageBox(std::string(name) + ": the file is damaged.|Nothing was read from it or written to it.",
                       kOpenFailureCaption, runtime::MessageIcon::Exclamation, runtime::ButtonOk);
}

}  // namespace quillet::app
