// quillet's command line. --help and --version are answered before Qt
// starts, since they need no display; what Qt leaves after taking its own
// options (-platform, -style ...) is at most one card file.
#pragma once

#include <QStringList>
#include <optional>

namespace quillet::program {

// Before QApplication: 0 when the arguments asked for --help or
// --version, which have been printed.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv);

// After QApplication, on its arguments(): the usage status when they hold
// an option the program does not know or more than one card file, with the
// reason and the usage on standard error.
std::optional<int> RefuseWrongArguments(const QStringList& arguments);

}  // namespace quillet::program
