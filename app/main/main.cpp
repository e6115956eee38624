// The program: the Qt window runtime around the card-file application.
#include <QApplication>
#include <optional>
#include <string_view>

#include "app/app_runtime.h"
#include "app/main_procedure.h"
#include "app/profile_entry.h"
#include "runtime/qt/qt_runtime.h"
#include "storage/internal_error.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));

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
