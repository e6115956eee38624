// The program: the Qt window runtime around the card-file application.
#include <QApplication>
#include <optional>
#include <string_view>

#include "app/app_runtime.h"
#include "app/main_procedure.h"
#include "runtime/qt/qt_runtime.h"

#if __has_include("storage/internal_error.h")
#include "storage/internal_error.h"
#define QUILLET_STORAGE_FATAL_HOOK 1
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));

  quillet::runtime::qt::QtRuntime runtime;
  runtime.initialise();
  quillet::app::UseRuntime(runtime);

#ifdef QUILLET_STORAGE_FATAL_HOOK
  // The engine's fatal reports end the program through the runtime error box.
  quillet::storage::setFatalErrorHook([&runtime](int code, std::string_view text) {
    runtime.fatalError(code == 0 ? std::nullopt : std::optional<int>(code), text);
  });
#endif

  quillet::app::MainProcedure();
  return 0;
}
