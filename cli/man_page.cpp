#include "cli/man_page.h"

#include <cctype>

#include "base/ascii.h"

namespace quillet::cli {

namespace {

// roff escapes: a backslash is \e, and a hyphen-minus is \- so that options
// print, and copy, as ASCII minus signs rather than hyphens.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

// A text line that begins with '.' or '\'' would be read as a request.
std::string textLine(std::string text) {
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) text.insert(0, "\\&");
  return text + '\n';
}

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_-.:/~$").find(c) != std::string_view::npos;
}

// FILE, CARDFILE, OUT.vcf, YYYY-MM-DD: capitals up to the first '.'.
bool isPlaceholder(std::string_view word) {
  if (!std::isupper(static_cast<unsigned char>(word[0]))) return false;
  const std::string_view stem = word.substr(0, word.find('.'));
  for (char c : stem)
    if (std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string inFont(char font, std::string_view word) {
  return std::string("\\f") + font + escaped(word) + "\\fR";
}

// Usage and terms: words bold, placeholders italic, punctuation plain; a
// bracketed option stays on one line.
std::string synopsisText(std::string_view text) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    if (!isWordChar(text[i])) {
      depth += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
      out += text[i] == ' ' && depth > 0 ? "\\ " : escaped(text.substr(i, 1));
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && isWordChar(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    out += inFont(isPlaceholder(word) ? 'I' : 'B', word);
    i = end;
  }
  return out;
}

// Running text: options (-x, --name) and the names of pages (quillet(1))
// bold, everything else as it stands.
std::string runningText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (isWordChar(text[i]) && (i == 0 || !isWordChar(text[i - 1]))) {
      size_t end = i;
      while (end < text.size() && isWordChar(text[end])) ++end;
      if (text.substr(end).starts_with("(1)")) {
        out += inFont('B', text.substr(i, end - i));
        i = end;
        continue;
      }
    }
    const bool starts = i == 0 || std::string_view(" ([\"'").find(text[i - 1]) != std::string_view::npos;
    const bool option = starts && text[i] == '-' && i + 1 < text.size() &&
                        (text[i + 1] == '-' || std::isalpha(static_cast<unsigned char>(text[i + 1])));
    if (!option) {
      out += escaped(text.substr(i, 1));
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    out += inFont('B', text.substr(i, end - i));
    i = end;
  }
  return out;
}


std::string sectionHeading(std::string_view heading) {
  const std::string text = escaped(base::upperAscii(heading));
  return ".SH " + (heading.find(' ') == std::string_view::npos ? text : "\"" + text + "\"") + "\n";
}

std::string block(const HelpBlock& b) {
  switch (b.kind) {
    case HelpBlock::Kind::Paragraph:
      return ".PP\n" + textLine(runningText(b.text));
    case HelpBlock::Kind::Item:
      return ".TP\n" + textLine(synopsisText(b.term)) + textLine(runningText(b.text));
    case HelpBlock::Kind::Example: {
      std::string out = ".PP\n.RS\n.nf\n";
      size_t start = 0;
      for (size_t end; (end = b.text.find('\n', start)) != std::string::npos; start = end + 1)
        out += textLine(escaped(std::string_view(b.text).substr(start, end - start)));
      return out + ".fi\n.RE\n";
    }
  }
  return {};
}

}  // namespace

std::string renderManPage(const HelpText& help, const ManPageHeader& header) {
  std::string page = ".\\\" Made from the program's --help text; do not edit.\n";
  page += ".TH " + escaped(base::upperAscii(help.name)) + " 1 \"" + escaped(header.date) + "\" \"Quillet " +
          escaped(header.version) + "\" \"User Commands\"\n";
  page += ".SH NAME\n" + textLine(escaped(help.name) + " \\- " + escaped(help.summary));
  // .SY and .YS (an-ext) hang an entry's wrapped lines under its first.
  page += ".SH SYNOPSIS\n";
  for (const std::string& entry : help.usage) {
    page += ".SY " + escaped(help.name) + "\n";
    if (entry.size() > help.name.size()) page += textLine(synopsisText(entry.substr(help.name.size() + 1)));
    page += ".YS\n";
  }
  for (const HelpSection& section : help.sections) {
    if (section.heading.empty() && section.blocks.empty()) continue;
    page += sectionHeading(section.heading.empty() ? "Description" : section.heading);
    for (const HelpBlock& b : section.blocks) page += block(b);
  }
  page += ".SH COPYRIGHT\n";
  std::string_view lines = header.copyright;
  for (size_t end; (end = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(end + 1))
    page += (page.ends_with("COPYRIGHT\n") ? "" : ".br\n") + textLine(escaped(lines.substr(0, end)));
  return page;
}

}  // namespace quillet::cli
