/*
 * Turns groups of buttons and menu items on and off together through the window runtime, and tells
 * which commands a read-only card file refuses. SetCardFileCommands covers the widest set and
 * hands part of it to the narrower setters. The setters for saving and for new cards combine the
 * caller's wish with writable(), so a caller may ask for them without checking the file. The
 * read-only flag is read afresh on each call, so it must be up to date before a setter runs.
 */
#include "app/command_states.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {
void setAll(std::initializer_list<int> controls, bool enabled) {
  runtime::WindowRuntime& rt = Runtime();
  for (int c : controls) enabled ? rt.enable(c) : rt.disable(c);
}

// A card file open for reading only keeps every command that writes off.
bool writable() { return !App().CardFileReadOnly; }

// Button and menu item of a command are listed separately, because the lookup compares single
// control numbers. A new command that writes needs its controls here as well as in a setter.
constexpr int kWritingCommands[] = {
    control::NewButton,         control::NewCardItem,       control::DuplicateButton,   control::DuplicateCardItem,
    control::SaveButton,        control::SaveCardItem,      control::DeleteButton,      control::DeleteCardItem,
    control::UndoButton,        control::UndoItem,          control::ImportButton,      control::ImportChangesItem,
    control::ExportButton,      control::ExportChangesItem, control::SetLastExportItem, control::ImportAddressBookItem};
}  // namespace

bool RefusedForReadingOnly(int control) {
  return !writable() && std::find(std::begin(kWritingCommands), std::end(kWritingCommands), control) !=
                            std::end(kWritingCommands);
}

void SetSaveCommands(bool enabled) { setAll({control::SaveButton, control::SaveCardItem}, enabled && writable()); }

void SetNewCardCommands(bool enabled) {
  setAll({control::NewButton, control::DuplicateButton, control::NewCardItem, control::DuplicateCardItem},
         enabled && writable());
}

void SetUndoCommands(bool enabled) { setAll({control::UndoButton, control::UndoItem}, enabled); }

void SetCardFileCommands(bool fileOpen) {
  // Reading the file needs it open; writing it, open for writing.
  const bool writes = fileOpen && writable();
  setAll({control::SaveFileAsItem, control::ExportAddressBookItem, control::PrintItem, control::PrintPreviewItem,
          control::FindItem, control::FindButton, control::FindDuplicatesItem},
         fileOpen);
  // For a file open for reading only, fileOpen is true but writes is false: finding and printing
  // come on above, while these go off.
  setAll({control::ImportChangesItem, control::ExportChangesItem, control::SetLastExportItem,
          control::ImportAddressBookItem, control::DeleteCardItem, control::DeleteButton, control::ImportButton,
          control::ExportButton},
         writes);
  SetNewCardCommands(writes);
  if (!writes) {
    SetSaveCommands(false);
    SetUndoCommands(false);
  }
}

}  // namespace quillet::app
