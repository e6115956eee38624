/*
 * Runs the save dialog in a loop and adds its own replace question where the dialog looked at a
 * different file name. ChooseFileToMake gets the name to be made from the caller's function and
 * compares it with askedAbout's. A refusal shows the dialog again over the same name variable.
 */
#include "app/file_to_make.h"

#include <filesystem>
#include <system_error>

#include "app/app_runtime.h"
#include "app/field_text.h"
#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "runtime/window_runtime.h"
#include "tables/file_names.h"

namespace quillet::app {

namespace {

bool exists(const std::string& path) {
  // With an error code passed, a path that cannot be examined gives false instead of an exception.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The file the dialog asked about before it returned `chosen`: the name as
// it stands, without an extension added.
std::string askedAbout(const std::string& chosen) {
  std::string full;
  if (tables::completePath(tables::splitTableName(chosen).file, full) != 0) return chosen;
  return full;
}

bool replaceAgreed(std::string_view title, const std::string& file) {
  const std::string text = std::string(tables::baseName(file)) + " already exists.|Do you want to replace it?";
  // No is the default: Enter must not empty a card file.
  return Runtime().messageBox(text, title, runtime::MessageIcon::Exclamation, runtime::ButtonYes | runtime::ButtonNo,
                              runtime::ButtonNo) == runtime::ButtonYes;
}

}  // namespace

std::string CompletedFileName(std::string_view name) {
  std::string full;
  if (tables::completeFileName(tables::splitTableName(cards::NameToMake(name)).file, full) != 0) return {};
  return full;
}

bool ChooseFileToMake(std::string_view title, std::string_view filter, std::span<char> name,
                      const MadeFileName& made) {
  // The dialog writes into `name`, so the value is saved before the first round and survives any
  // number of refusals.
  const std::string before = clipped(name);
  while (Runtime().fileDialog(title, filter, runtime::Binding::text(name), runtime::FileDialogStyle::Save)) {
    const std::string file = made();
    // The question comes last, for an existing file only: typed "cards" that becomes "cards.qlt"
    // is asked about here.
    if (file.empty() || file == askedAbout(clipped(name)) || !exists(file) || replaceAgreed(title, file)) return true;
  }
  base::assignFixed(name, before);
  return false;
}

}  // namespace quillet::app
