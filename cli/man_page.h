// A program's manual page in roff (the man macros), made from its --help
// text, so that the page and --help never tell different stories.
#pragma once

#include <string>
#include <string_view>

#include "cli/help_text.h"

namespace quillet::cli {

struct ManPageHeader {
  std::string_view date;     // "YYYY-MM-DD" of the release
  std::string_view version;  // "0.1"
  std::string_view copyright;  // lines for the COPYRIGHT section
};

// Section 1 page: NAME, SYNOPSIS, the description, a section per heading
// (upper-cased) and COPYRIGHT. Terms and usage are set in bold, except the
// words written in capitals (FILE, CARDFILE), which are the user's and set
// in italics; options in running text are bold.
std::string renderManPage(const HelpText& help, const ManPageHeader& header);

}  // namespace quillet::cli
