/*
 * Parses the help text into a name, a summary, usage entries and sections of blocks, and refuses a
 * text outside that form with the number of a wrong line. parseHelpText() splits the text and
 * hands the lines to a Reader, which checks the characters of them all before it reads the name,
 * the usage and the body in that order. A body line is judged by its indent and by the block still
 * open above it. The last two functions search the raw text and need no parse.
 */
#include "cli/help_text.h"

#include <algorithm>

namespace quillet::cli {

namespace {

// Longer lines wrap on an 80-column terminal.
constexpr size_t kMaxColumns = 79;
constexpr std::string_view kUsagePrefix = "usage: ";
// Items are indented by two blanks; examples by at least this many.
constexpr size_t kItemIndent = 2;
constexpr size_t kExampleIndent = 4;
constexpr size_t kMaxHeadingWords = 3;

// The views point into text, which must outlive them. A final newline adds no empty line: "a\n"
// gives one line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A line of blanks alone gives its full length, which is what isBlank() tests for.
size_t indentOf(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

bool isBlank(std::string_view line) { return indentOf(line) == line.size(); }

void appendWords(std::string& text, std::string_view words) {
  if (!text.empty()) text += ' ';
  text += words;
}

// Blanks are counted, not words: "See also:" has one and passes, while a four-word line has three
// and stays a paragraph.
bool isHeading(std::string_view line) {
  if (line.size() < 2 || line.back() != ':') return false;
  return static_cast<size_t>(std::count(line.begin(), line.end(), ' ')) < kMaxHeadingWords;
}

using Kind = HelpBlock::Kind;

class Reader {
 public:
  Reader(std::vector<std::string_view> lines, HelpText& out, std::string& error)
      : lines_(std::move(lines)), out_(out), error_(error) {}

  bool read() {
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      if (line.size() > kMaxColumns) return fail(i, "is longer than 79 columns");
      // Tabs, carriage returns and UTF-8 bytes beyond ASCII all fail here, so from now on a byte
      // is a column.
      if (std::any_of(line.begin(), line.end(), [](char c) { return c < ' ' || c > '~'; }))
        return fail(i, "holds a character that is not printable ASCII");
      if (!line.empty() && line.back() == ' ') return fail(i, "ends in a blank");
    }
    size_t i = 0;
    if (!readName(i) || !readUsage(i)) return false;
    // An untitled section takes the text before the first heading; start() needs a section to add
    // to.
    out_.sections.push_back({});
    for (; i < lines_.size(); ++i)
      if (!readBodyLine(i)) return false;
    return true;
  }

 private:
  bool fail(size_t index, std::string_view why) {
    error_ = "line " + std::to_string(index + 1) + " " + std::string(why);
    return false;
  }

  bool readName(size_t& i) {
    const std::string_view first = lines_.empty() ? std::string_view() : lines_[0];
    const size_t dash = first.find(" - ");
    if (dash == 0 || dash == std::string_view::npos || first.substr(0, dash).find(' ') != std::string_view::npos)
      return fail(0, "is not \"NAME - SUMMARY\"");
    out_.name = first.substr(0, dash);
    out_.summary = first.substr(dash + 3);
    // The size test also makes sure that lines_[2] exists, which readUsage() reads unchecked.
    if (lines_.size() < 3 || !isBlank(lines_[1])) return fail(1, "must be blank");
    i = 2;
    return true;
  }

  bool readUsage(size_t& i) {
    if (!lines_[i].starts_with(kUsagePrefix)) return fail(i, "does not begin with \"usage: \"");
    for (; i < lines_.size() && !isBlank(lines_[i]); ++i) {
      const std::string_view line = lines_[i];
      // The first line counts as indented by the 7 characters of "usage: ". A later line at 7
      // begins another entry, a deeper one continues the entry above, and a shallower one is
      // refused.
      const size_t indent = i == 2 ? kUsagePrefix.size() : indentOf(line);
      const std::string_view words = line.substr(indent);
      if (indent > kUsagePrefix.size() && !out_.usage.empty()) {
        appendWords(out_.usage.back(), words);
        continue;
      }
      if (indent != kUsagePrefix.size()) return fail(i, "is not lined up under the usage above");
      // The name must end at a blank or the line's end, so "tool" does not accept "tools".
      if (!words.starts_with(out_.name) || (words.size() > out_.name.size() && words[out_.name.size()] != ' '))
        return fail(i, "does not begin with the program's name");
      out_.usage.emplace_back(words);
    }
    return true;
  }

  bool readBodyLine(size_t i) {
    const std::string_view line = lines_[i];
    if (isBlank(line)) {
      close();
      return true;
    }
    const size_t indent = indentOf(line);
    const std::string_view words = line.substr(indent);
    HelpBlock* open = openBlock();
    if (indent == 0) {
      // A heading counts only with no block open, so a wrapped paragraph line that ends in a colon
      // stays text.
      if (open == nullptr && isHeading(line))
        out_.sections.push_back({std::string(line.substr(0, line.size() - 1)), {}});
      else if (open != nullptr && open->kind == Kind::Paragraph)
        appendWords(open->text, words);
      else
        start(Kind::Paragraph).text = words;
    } else if (indent >= kExampleIndent && (open == nullptr || open->kind == Kind::Example)) {
      HelpBlock& example = open != nullptr ? *open : start(Kind::Example);
      // Only the first four blanks go; a line indented by six keeps two.
      example.text.append(line.substr(kExampleIndent)).push_back('\n');
    } else if (indent == kItemIndent && open != nullptr && open->kind == Kind::Item && open->text.empty() &&
               !words.starts_with('-')) {
      appendWords(open->term, words);  // an indented paragraph goes on
    } else if (indent == kItemIndent) {
      // Two blanks or more part the term from its text: "-v  Show more" gives "-v" and "Show
      // more". Without a gap the whole line is the term, and deeper lines may bring the text.
      // read() has refused trailing blanks, so a gap always has text after it.
      const size_t gap = words.find("  ");
      HelpBlock& item = start(Kind::Item);
      item.term = words.substr(0, gap);
      if (gap != std::string_view::npos) item.text = words.substr(words.find_first_not_of(' ', gap));
    } else if (open != nullptr && open->kind == Kind::Item) {
      appendWords(open->text, words);
    } else {
      return fail(i, "is indented as neither an item, its text nor an example");
    }
    return true;
  }

  // The pointer holds only until another block or section is added.
  HelpBlock* openBlock() { return open_ ? &out_.sections.back().blocks.back() : nullptr; }

  // Closing comes first, while the block to be closed is still the last one.
  HelpBlock& start(Kind kind) {
    close();
    std::vector<HelpBlock>& blocks = out_.sections.back().blocks;
    blocks.push_back({kind, {}, {}});
    open_ = true;
    return blocks.back();
  }

  // The open block takes no more lines. A term alone is an indented
  // paragraph, as "See also:" has.
  void close() {
    HelpBlock* open = openBlock();
    if (open != nullptr && open->kind == Kind::Item && open->text.empty()) {
      open->kind = Kind::Paragraph;
      open->text = std::move(open->term);
      open->term.clear();
    }
    open_ = false;
  }

  std::vector<std::string_view> lines_;
  HelpText& out_;
  std::string& error_;
  bool open_ = false;  // the section's last block takes further lines
};

}  // namespace

// On failure, out keeps what was read before the wrong line; on success, error is left untouched.
bool parseHelpText(std::string_view text, HelpText& out, std::string& error) {
  out = {};
  std::vector<std::string_view> lines = splitLines(text);
  while (!lines.empty() && isBlank(lines.back())) lines.pop_back();
  lines.push_back({});  // closes the last block like any blank line
  return Reader(std::move(lines), out, error).read();
}

// A missing mark is npos, the largest value, so min() takes the other one; with neither, the whole
// text is returned.
std::string_view helpProgramName(std::string_view text) {
  return text.substr(0, std::min(text.find(" - "), text.find('\n')));
}

std::string_view helpUsageLines(std::string_view text) {
  size_t start = text.find(kUsagePrefix);
  if (start == std::string_view::npos) return {};
  size_t end = text.find("\n\n", start);
  // The + 1 keeps the newline of the last usage line and leaves out the blank line after it.
  return text.substr(start, end == std::string_view::npos ? end : end + 1 - start);
}

}  // namespace quillet::cli
