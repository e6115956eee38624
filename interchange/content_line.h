// vCard content lines: splitting a file into unfolded logical lines,
// parsing "group.NAME;PARAM=value,"quoted":value", and the escaping and
// folding the writer applies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/contact.h"

namespace quillet::interchange {

// The longest logical line read. Real photos in vCards stay well below it;
// a longer line means a file that is no address book.
inline constexpr std::size_t kMaxLineBytes = 4 << 20;

// The most text one vCard entry or CSV row holds: what is read of one is
// held in memory until it is stored.
inline constexpr std::size_t kMaxEntryBytes = 16 << 20;

// Lines are cut at this many octets (line break not counted), continuation
// lines starting with one blank.
inline constexpr std::size_t kFoldOctets = 75;

struct LogicalLine {
  int line = 0;  // physical line it begins on, from 1
  std::string text;
};

// Unfolds `text` (line breaks CR LF, LF or CR) into logical lines: a line
// starting with a blank or tab continues the previous one, and a
// quoted-printable value ending in "=" continues on the next line. Empty
// lines are dropped. An error names a line longer than kMaxLineBytes.
std::optional<Problem> unfoldLines(std::string_view text, std::vector<LogicalLine>& out);

// The same, one logical line at a time, from a source read as it goes.
class LineUnfolder {
 public:
  explicit LineUnfolder(ByteSource& in) : in_(in) {}
  // The next logical line; false at the end, or with `error` set.
  bool next(LogicalLine& out, std::optional<Problem>& error);

 private:
  ByteSource& in_;
  std::optional<LogicalLine> held_;  // read, and perhaps continued by the next line
  bool softBreak_ = false;           // it is quoted-printable ending in "="
  int number_ = 0;
  std::string physical_;
};

struct Parameter {
  std::string name;  // upper case
  std::vector<std::string> values;
};

struct ContentLine {
  int line = 0;
  std::string group;  // "item1" of "item1.TEL", as written
  std::string name;   // upper case
  std::vector<Parameter> parameters;
  std::string value;  // as written: still escaped and encoded

  // The values of parameter `name`, and whether one equals `value`, both
  // ignoring case.
  const Parameter* parameter(std::string_view name) const;
  bool hasValue(std::string_view name, std::string_view value) const;
};

// Parses one logical line. A bare parameter (vCard 2.1 "TEL;WORK;FAX") is
// filed under ENCODING for an encoding name and under TYPE otherwise.
std::optional<ContentLine> parseContentLine(const LogicalLine& line);

// Splits at `separator` where it is not escaped by a backslash; the parts
// keep their escapes.
std::vector<std::string_view> splitEscaped(std::string_view value, char separator);

// Removes text escapes: "\n" and "\N" give a line break, "\\", "\,", "\;"
// and "\:" the character itself.
std::string unescapeText(std::string_view value);

// Escapes backslash, comma, semicolon and line breaks (any of CR LF, LF, CR).
// vCard 4.0 single text values (FN, NOTE, TITLE ...) leave the semicolon
// as it stands: there it separates nothing, and readers show the backslash.
enum class Semicolon { Escaped, AsIs };
std::string escapeText(std::string_view value, Semicolon semicolon = Semicolon::Escaped);

// The logical line of a content line: "group.NAME;PARAM=a,b:value", a
// parameter value quoted when it holds ",", ";" or ":". Reads back with
// parseContentLine as the same content line.
std::string contentLineText(const ContentLine& line);

// Appends `line` to `out` folded at kFoldOctets, never inside a UTF-8
// sequence, each physical line ended by CR LF.
void appendFolded(std::string& out, std::string_view line);

}  // namespace quillet::interchange
