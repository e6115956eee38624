#include "app/command_states.h"

#include <initializer_list>

#include "app/app_runtime.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {
void setAll(std::initializer_list<int> controls, bool enabled) {
  runtime::WindowRuntime& rt = Runtime();
  for (int c : controls) enabled ? rt.enable(c) : rt.disable(c);
}
}  // namespace

void SetSaveCommands(bool enabled) { setAll({control::SaveButton, control::SaveCardItem}, enabled); }

void SetNewCardCommands(bool enabled) {
  setAll({control::NewButton, control::DuplicateButton, control::NewCardItem, control::DuplicateCardItem}, enabled);
}

void SetUndoCommands(bool enabled) { setAll({control::UndoButton, control::UndoItem}, enabled); }

void SetCardFileCommands(bool fileOpen) {
  setAll({control::SaveFileAsItem, control::ImportChangesItem, control::ExportChangesItem, control::SetLastExportItem,
          control::ImportAddressBookItem, control::ExportAddressBookItem, control::PrintItem, control::PrintPreviewItem,
          control::DeleteCardItem, control::FindItem, control::DeleteButton, control::FindButton, control::ImportButton,
          control::ExportButton},
         fileOpen);
  SetNewCardCommands(fileOpen);
  if (!fileOpen) {
    SetSaveCommands(false);
    SetUndoCommands(false);
  }
}

}  // namespace quillet::app
