// What every program does with --help, --version and a wrong command line:
// help on standard output and status 0, the version likewise, and for a
// usage error the reason and the usage on standard error and status 2.
#pragma once

#include <optional>
#include <string_view>

namespace quillet::cli {

// The status of a command line that the program does not accept.
constexpr int kUsageStatus = 2;

// When the arguments after the program's name ask for --help (or -h) or
// --version, whichever comes first, before a "--" that ends the options:
// prints the help text or the version and answers 0 (1 when standard
// output cannot take it). Otherwise nullopt,
// and the program reads its arguments itself.
std::optional<int> answerHelpOrVersion(std::string_view help, int argc, const char* const* argv);

// Prints "NAME: REASON" and the help's usage lines to standard error;
// answers kUsageStatus.
int usageError(std::string_view help, std::string_view reason);

}  // namespace quillet::cli
