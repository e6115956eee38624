/*
 * Puts together the --version output from the QUILLET_VERSION macro and fixed licence lines; each
 * line brings its own line break, so the text can be printed unchanged.
 */
#include "cli/version.h"

namespace quillet::cli {

std::string_view releaseVersion() { return QUILLET_VERSION; }

std::string_view copyrightLines() {
  return "Copyright (c) 2026 the Quillet developers.\n"
         "Released under the MIT License: free to use, change and pass on, with no warranty.\n";
}

std::string versionText(std::string_view program) {
  std::string text(program);
  text += " (Quillet) ";
  text += releaseVersion();
  text += '\n';
  text += copyrightLines();
  return text;
}

}  // namespace quillet::cli
