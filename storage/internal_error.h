// The storage engine's fatal reports.
//
// Inconsistencies inside the engine are not returned to callers: they end
// the program. Damage found in a file (a page that does not decode, a file
// cut short, a failed read) ends it the same way unless a caller guards
// against it (file_damage.h). The report goes through one replaceable hook
// so that the program can show it in its "Runtime error" box and tests can
// observe it; storage itself knows nothing of windows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet::storage {

// Module name that appears in every internal-error report.
inline constexpr std::string_view kEngineModuleName = "ksfbt";

// Runtime error code of a failed disk read and the extra text shown with it.
inline constexpr int kReadFaultCode = 330;
inline constexpr std::string_view kDiskReadFailure = "disk read failure";

// Exit status of a process ended by a fatal report after the hook returned.
inline constexpr int kFatalExitStatus = 70;

// Receives one fatal report: code is 0 for an internal error (the text says
// it all) or the runtime error code, with text being the extra text. When the
// hook returns, the process ends at once with kFatalExitStatus.
using FatalErrorHook = std::function<void(int code, std::string_view text)>;

// Installs a hook (an empty one restores the default, which prints the report
// to stderr) and returns the previous one.
FatalErrorHook setFatalErrorHook(FatalErrorHook hook);

// "Internal error : ksfbt line <code>".
std::string internalErrorText(int code);

// The engine's consistency check failed at the numbered place.
[[noreturn]] void internalError(int code);

// A fatal runtime error with a code and an extra text, e.g. a failed read:
// fatalRuntimeError(kReadFaultCode, kDiskReadFailure).
[[noreturn]] void fatalRuntimeError(int code, std::string_view extra);

}  // namespace quillet::storage
