// The --help text of the program being built: the build compiles the
// program's help file into it (see cmake/ProgramHelp.cmake), the same file
// its man page is made from.
#pragma once

#include <string_view>

namespace quillet::cli {

extern const std::string_view kProgramHelp;

}  // namespace quillet::cli
