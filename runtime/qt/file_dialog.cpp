#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "runtime/qt/control.h"
#include "runtime/qt/desktop_dialogs.h"

namespace quillet::runtime::qt {

QStringList fileFilters(std::string_view filter) {
  QStringList parts = toQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    filters << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

std::optional<std::string> showFileDialog(QWidget* parent, std::string_view title, std::string_view filter,
                                          std::string_view initialName, FileDialogStyle style,
                                          std::string_view hint) {
  QFileDialog dialog(parent, toQt(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(fileFilters(filter));
  if (style == FileDialogStyle::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No default suffix: a name typed without extension goes back as typed,
    // and the storage gives it its own default extension.
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!hint.empty()) {
    // Qt's own dialog lays itself out in a grid: the hint takes a row below it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* label = new QLabel(toQt(hint), &dialog);
      label->setObjectName(QStringLiteral("fileDialogHint"));
      label->setWordWrap(true);
      grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  if (!initialName.empty()) {
    QFileInfo initial(toQt(initialName));
    if (initial.dir().exists()) dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return fromQt(dialog.selectedFiles().front());
}

}  // namespace quillet::runtime::qt
