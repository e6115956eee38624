#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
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

bool builtInFileDialogOn(const QString& platformName) {
  // Screenless platforms have no desktop whose dialog could be driven.
  return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

std::optional<std::string> showFileDialog(QWidget* parent, std::string_view title, std::string_view filter,
                                          std::string_view initialName, FileDialogStyle style,
                                          std::string_view hint) {
  QFileDialog dialog(parent, toQt(title));
  // The desktop's own dialog (GTK, KDE, the portal) where its platform
  // theme offers one; Qt's otherwise, and always without a screen.
  if (builtInFileDialogOn(QGuiApplication::platformName())) dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    // Qt's own dialog lays itself out in a grid: the hint takes a row below
    // it. A desktop's dialog has no room for it.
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
