// A program's --help text, read into the parts its man page is made of.
// The text is written in this form (every line ASCII):
//
//   NAME - SUMMARY            first line: the program's name and what it does
//                             a blank line
//   usage: NAME ARGUMENTS     the usage: an entry per line at the column after
//          NAME ARGUMENTS     "usage: ", a line indented further continues the
//                             entry above; a blank line ends the usage
//   Paragraphs.               the description, up to the first heading
//
//   Heading:                  after a blank line, a line at the margin of at
//                             most three words ending in ':' opens a section
//     TERM  TEXT              an item: two blanks, the term, two or more
//     TERM                    blanks and its text; or the term alone and its
//         TEXT                text on the lines below, indented further;
//                             lines indented by two that have no such text
//                             are a paragraph
//
//       EXAMPLE LINES         after a blank line, lines indented by four or
//                             more blanks are kept as they stand
//   Text at the margin.       a paragraph; lines in a row are one paragraph
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::cli {

struct HelpBlock {
  enum class Kind { Paragraph, Item, Example };
  Kind kind = Kind::Paragraph;
  std::string term;  // an item's term
  // A paragraph's or item's words joined by single blanks; an example's
  // lines, each ending in a line break, indented as in the text less four.
  std::string text;
};

struct HelpSection {
  std::string heading;  // without its ':'; empty for the description
  std::vector<HelpBlock> blocks;
};

struct HelpText {
  std::string name;
  std::string summary;
  std::vector<std::string> usage;  // each entry on one line, "NAME ARGUMENTS"
  std::vector<HelpSection> sections;  // the description first
};

// False, with `error` saying which line and why, when `text` is not of the
// form above.
bool parseHelpText(std::string_view text, HelpText& out, std::string& error);

// The program's name: the first line up to " - ".
std::string_view helpProgramName(std::string_view text);

// The usage lines as they stand in the text, from "usage: " to the blank
// line after them, each ending in a line break.
std::string_view helpUsageLines(std::string_view text);

}  // namespace quillet::cli
