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
#include "app/profile_entry.h"
#include "runtime/profile_file.h"
#include "runtime/qt/qt_runtime.h"
#include "storage/internal_error.h"

namespace {

// A card file named on the command line (the desktop's "Open With") becomes
// the card file in use, as the Open command makes it; false when it cannot.
// A name that names no file leaves the remembered card file alone, so a
// mistyped argument cannot make the program forget it.
bool UseCardFileNamed(const QString& name) {
  const QFileInfo file(name);
  if (name.isEmpty() || !file.isFile()) {
    std::fprintf(stderr, "quillet: no such card file: %s\n", name.toLocal8Bit().constData());
    return false;
  }
  const std::string path = file.absoluteFilePath().toStdString();
  if (path.size() > sizeof(quillet::app::AppState::CardFileName)) {
    std::fprintf(stderr, "quillet: the card file's name is longer than %zu bytes: %s\n",
                 sizeof(quillet::app::AppState::CardFileName), path.c_str());
    return false;
  }
  using namespace quillet::app;
  if (quillet::runtime::writeProfileString(kProfileFile, kProfileSection, kProfileKey, path)) return true;
  std::fprintf(stderr, "quillet: cannot write the profile %s\n",
               quillet::runtime::profilePath(kProfileFile).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = quillet::program::AnswerHelpOrVersion(argc, argv)) return *status;
  QApplication application(argc, argv);
  // The name is also the window's WM_CLASS; the desktop file names the
  // program to the desktop (its entry, icon and Wayland app id).
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quillet"));
  const QStringList arguments = QApplication::arguments();
  if (const auto status = quillet::program::RefuseWrongArguments(arguments)) return *status;
  if (arguments.size() > 1 && !UseCardFileNamed(arguments.at(1))) return 1;

  quillet::runtime::qt::QtRuntime runtime;
  runtime.initialise();
  runtime.rememberWindowSize(quillet::app::kProfileFile, "MainWindow");
  quillet::app::UseRuntime(runtime);

  // The engine's fatal reports end the program through the runtime error box.
  quillet::storage::setFatalErrorHook([&runtime](int code, std::string_view text) {
    runtime.fatalError(code == 0 ? std::nullopt : std::optional<int>(code), text);
  });

  quillet::app::MainProcedure();
  return 0;
}
