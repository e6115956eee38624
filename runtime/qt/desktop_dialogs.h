// The desktop's own boxes: message boxes and file dialogs.
#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/window_runtime.h"

class QWidget;

namespace quillet::runtime::qt {

// A modal message box over `parent`; "|" in `text` breaks the line. Enter
// presses `defaultButton`, or the first button when it is 0.
MessageButton showMessageBox(QWidget* parent, std::string_view text, std::string_view caption,
                             MessageIcon icon, unsigned buttons, unsigned defaultButton = 0);

// Qt's file filters for description and pattern pairs "Quillet|*.qlt|ALL|*.*".
QStringList fileFilters(std::string_view filter);

// Qt's own file dialog (never the native one). The save style asks before
// an existing file is replaced. A hint shows as a line below the file
// list. Nothing when cancelled.
std::optional<std::string> showFileDialog(QWidget* parent, std::string_view title, std::string_view filter,
                                          std::string_view initialName, FileDialogStyle style,
                                          std::string_view hint = {});

}  // namespace quillet::runtime::qt
