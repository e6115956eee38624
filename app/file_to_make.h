// The save-style file dialog of New and Save As, and the question that
// dialog cannot ask itself. A name chosen without an extension gets one when
// the command makes the file, so the file it replaces is not the one the
// dialog looked at: whatever dialog is used, the replace question is asked
// here about the name the command will really make.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quillet::app {

// The full name of the file the command makes from the name variable as the
// dialog filled it; empty when the name cannot be completed.
using MadeFileName = std::function<std::string()>;

// Shows the save dialog over `name` until the file `made` names does not
// exist, or is the file the dialog itself asked about, or the user agrees to
// replace it; No shows the dialog again. False when the dialog is
// cancelled: `name` holds its value from before.
bool ChooseFileToMake(std::string_view title, std::string_view filter, std::span<char> name,
                      const MadeFileName& made);

// The full path of the file a command makes from `name` (".qlt" added to a
// name without an extension); empty when it cannot be completed.
std::string CompletedFileName(std::string_view name);

}  // namespace quillet::app
