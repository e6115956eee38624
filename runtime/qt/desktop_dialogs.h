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

// True when file dialogs on the Qt platform `platformName` are Qt's own:
// offscreen and minimal, which have no desktop dialog.
bool builtInFileDialogOn(const QString& platformName);

// A file dialog: the desktop's own where the platform theme provides one,
// Qt's otherwise. The save style asks before an existing file is replaced.
// A hint shows as a line below the file list of Qt's dialog. Nothing when
// cancelled.
std::optional<std::string> showFileDialog(QWidget* parent, std::string_view title, std::string_view filter,
                                          std::string_view initialName, FileDialogStyle style,
                                          std::string_view hint = {});

}  // namespace quillet::runtime::qt
