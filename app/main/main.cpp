// The program: the Qt window runtime around the card-file application.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/main_procedure.h"
#include "app/app_state.h"
#include "app/main/command_line.h"
#include "app/main/print_command.h"
#include "cards/card_file_names.h"
#include "cards/profile_entry.h"
#include "runtime/qt/qt_runtime.h"
#include "storage/internal_error.h"

namespace {

// A card file named on the command line (the desktop's "Open With") is
// loaded instead of the remembered one; the load writes the profile only
// when it succeeds, so an argument that is no card file cannot make the
// program forget the card file in use. A name of no file is still passed
// on: the program says so in a box (started from the desktop, nobody
// reads standard error) and goes on with the remembered card file. An
// address book (BOOK.vcf) is passed on the same way, to be offered for
// import.
std::optional<std::string> CardFileNamed(const QString& name) {
  const std::string path = quillet::cards::NameToOpen(QFileInfo(name).absoluteFilePath().toStdString());
  if (name.isEmpty() || !QFileInfo(QString::fromStdString(path)).isFile())
    std::fprintf(stderr, "quillet: no such file: %s\n", name.toLocal8Bit().constData());
  if (path.size() > sizeof(quillet::app::AppState::CardFileName)) {
    std::fprintf(stderr, "quillet: the card file's name is longer than %zu bytes: %s\n",
                 sizeof(quillet::app::AppState::CardFileName), path.c_str());
    return std::nullopt;
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = quillet::program::AnswerHelpOrVersion(argc, argv)) return *status;
  if (quillet::program::AsksForPrint(argc, argv)) {
    int status = 0;
    const auto request = quillet::program::ReadPrintRequest(argc, argv, status);
    if (!request) return status;
    // No window: the screenless platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication printing(argc, argv);
    return quillet::program::RunPrint(*request);
  }
  QApplication application(argc, argv);
  // The name is also the window's WM_CLASS; the desktop file names the
  // program to the desktop (its entry, icon and Wayland app id).
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quillet"));
  const QStringList arguments = QApplication::arguments();
  if (const auto status = quillet::program::RefuseWrongArguments(arguments)) return *status;
  std::string cardFile;
  if (arguments.size() > 1) {
    std::optional<std::string> named = CardFileNamed(arguments.at(1));
    if (!named) return 1;
    cardFile = *named;
  }

  quillet::runtime::qt::QtRuntime runtime;
  runtime.initialise();
  runtime.rememberWindowSize(quillet::cards::kProfileFile, "MainWindow");
  quillet::app::UseRuntime(runtime);

  // The engine's fatal reports end the program through the runtime error box.
  quillet::storage::setFatalErrorHook([&runtime](int code, std::string_view text) {
    runtime.fatalError(code == 0 ? std::nullopt : std::optional<int>(code), text);
  });

  quillet::app::MainProcedure(cardFile);
  return 0;
}
