// quillet-help-gen source HELP OUT.cpp: HELP as the program's kProgramHelp.
// quillet-help-gen man HELP OUT.1 DATE: HELP as a man page of that date.
// A help file not in the form of cli/help_text.h fails the build, with the
// line that is wrong.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/help_text.h"
#include "cli/man_page.h"
#include "cli/version.h"

namespace {

// The text as a C++ string literal, a line per line of the text.
std::string sourceText(const std::string& help) {
  std::string out =
      "// Made by quillet-help-gen from the program's help file; do not edit.\n"
      "#include \"cli/program_help.h\"\n\n"
      "namespace quillet::cli {\n\n"
      "const std::string_view kProgramHelp =\n";
  std::string line = "    \"";
  for (char c : help) {
    if (c == '\\' || c == '"') line += '\\';
    if (c == '\n') {
      out += line + "\\n\"\n";
      line = "    \"";
    } else {
      line += c;
    }
  }
  if (line.size() > 5) out += line + "\"\n";
  return out + "    ;\n\n}  // namespace quillet::cli\n";
}

bool readFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return static_cast<bool>(in);
}

bool writeFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "source" && argc == 4) || (mode == "man" && argc == 5))) {
    std::fputs("usage: quillet-help-gen source HELP OUT.cpp\n"
               "       quillet-help-gen man HELP OUT.1 DATE\n", stderr);
    return 2;
  }
  std::string help;
  if (!readFile(argv[2], help)) {
    std::fprintf(stderr, "quillet-help-gen: cannot read %s\n", argv[2]);
    return 1;
  }
  quillet::cli::HelpText parsed;
  std::string error;
  if (!quillet::cli::parseHelpText(help, parsed, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const std::string out = mode == "source"
                              ? sourceText(help)
                              : quillet::cli::renderManPage(parsed, {argv[4], quillet::cli::releaseVersion(),
                                                                     quillet::cli::copyrightLines()});
  if (!writeFile(argv[3], out)) {
    std::fprintf(stderr, "quillet-help-gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
