/*
 * Turns vCard text into parsed content lines and back. On the way in, LineUnfolder joins physical
 * lines into logical ones, parseContentLine cuts each into group, name, parameters and a raw
 * value, and splitEscaped and unescapeText take such a value apart. On the way out, escapeText
 * prepares a text, contentLineText puts the line together and appendFolded breaks it for the file.
 * A value stays escaped and encoded inside ContentLine, so splitting has to come before
 * unescaping.
 */
#include "interchange/content_line.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// True when the part before the value names quoted-printable.
bool quotedPrintable(std::string_view line) {
  // Without a colon this is npos, and the whole line is searched.
  const std::size_t colon = line.find(':');
  return base::lowerAscii(line.substr(0, colon)).find("quoted-printable") != std::string::npos;
}

// RFC 6868: "^n" a line break, "^'" a double quote, "^^" a caret.
std::string caretDecoded(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A caret before another character, or at the very end, is kept as it stands.
    if (v[i] == '^' && i + 1 < v.size()) {
      const char n = v[i + 1];
      if (n == 'n' || n == 'N' || n == '\'' || n == '^') {
        out += n == '\'' ? '"' : n == '^' ? '^' : '\n';
        ++i;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

bool isEncodingName(std::string_view v) {
  for (std::string_view e : {"quoted-printable", "base64", "b", "8bit", "7bit"})
    if (base::equalsIgnoringCase(v, e)) return true;
  return false;
}

// Reads ";NAME=v1,"v2"" parameters from `at` up to the value's colon.
bool readParameters(std::string_view t, std::size_t& at, std::vector<Parameter>& out) {
  while (at < t.size() && t[at] == ';') {
    ++at;
    const std::size_t nameStart = at;
    while (at < t.size() && isNameChar(t[at])) ++at;
    // A semicolon needs a name after it, so ";;" or ";:" fails the whole line.
    if (at == nameStart) return false;
    Parameter p;
    p.name = base::upperAscii(t.substr(nameStart, at - nameStart));
    if (at < t.size() && t[at] == '=') {
      // Each pass starts on "=" or "," and steps over it. A quoted value may hold ",", ";" and
      // ":", while a bare one ends at the first of them. Other text right after a closing quote
      // ends the loops and fails the check for the colon.
      do {
        ++at;
        if (at < t.size() && t[at] == '"') {
          const std::size_t close = t.find('"', at + 1);
          if (close == std::string_view::npos) return false;
          p.values.push_back(caretDecoded(t.substr(at + 1, close - at - 1)));
          at = close + 1;
        } else {
          const std::size_t end = t.find_first_of(",;:", at);
          if (end == std::string_view::npos) return false;
          p.values.push_back(caretDecoded(t.substr(at, end - at)));
          at = end;
        }
      } while (at < t.size() && t[at] == ',');
    } else {
      // Without "=" the word is itself the value: "TEL;WORK:" gives TYPE with WORK, and
      // "PHOTO;BASE64:" gives ENCODING with BASE64. It is in upper case because the name was
      // raised above.
      p.values.push_back(p.name);
      p.name = isEncodingName(p.values[0]) ? "ENCODING" : "TYPE";
    }
    out.push_back(std::move(p));
  }
  // On success `at` rests on the colon, and parseContentLine takes the value from just after it.
  return at < t.size() && t[at] == ':';
}

}  // namespace

// A logical line is known to be complete only when the next one begins or the input ends, so it
// waits in held_ and is handed out one step late. The lines "A", " b", "C" give "Ab" once "C" is
// read, and "C" at the end.
bool LineUnfolder::next(LogicalLine& out, std::optional<Problem>& error) {
  while (true) {
    physical_.clear();
    bool tooLong = false;
    if (!in_.readLine(physical_, kMaxLineBytes + 1, tooLong)) {
      if (!held_) return false;
      out = std::move(*held_);
      held_.reset();
      return true;
    }
    ++number_;
    const bool continues = held_ && !physical_.empty() && (physical_[0] == ' ' || physical_[0] == '\t');
    bool done = false;
    // Tested before the fold and empty-line cases: after a soft break the next physical line
    // belongs to the value whole, with its leading blank and even when it is empty.
    if (softBreak_) {
      held_->text += physical_;
    } else if (continues) {
      // Drops the one blank or tab that marks the fold; further blanks are text.
      held_->text.append(physical_, 1);
    } else if (physical_.empty()) {
      continue;
    } else {
      if (held_) out = std::move(*held_), done = true;
      held_ = LogicalLine{number_, physical_};
    }
    LogicalLine& last = *held_;
    // Checked after joining, as many short physical lines can add up to one long logical line. The
    // error names the line where that one begins.
    if (tooLong || last.text.size() > kMaxLineBytes) {
      error = Problem{last.line, "line longer than " + std::to_string(kMaxLineBytes >> 20) + " MB"};
      return false;
    }
    // Worked out again after each join, since the added piece may end in "=" too. Base64 padding
    // also ends in "=", so the ending alone does not decide it.
    softBreak_ = !last.text.empty() && last.text.back() == '=' && quotedPrintable(last.text);
    if (softBreak_) last.text.pop_back();
    if (done) return true;
  }
}

std::optional<Problem> unfoldLines(std::string_view text, std::vector<LogicalLine>& out) {
  ByteSource in(text);
  LineUnfolder lines(in);
  LogicalLine line;
  std::optional<Problem> error;
  while (lines.next(line, error)) out.push_back(std::move(line));
  return error;
}

const Parameter* ContentLine::parameter(std::string_view wanted) const {
  for (const Parameter& p : parameters)
    if (p.name == wanted) return &p;
  return nullptr;
}

bool ContentLine::hasValue(std::string_view wanted, std::string_view value) const {
  for (const Parameter& p : parameters) {
    if (p.name != wanted) continue;
    for (const std::string& v : p.values)
      if (base::equalsIgnoringCase(v, value)) return true;
  }
  return false;
}

std::optional<ContentLine> parseContentLine(const LogicalLine& logical) {
  std::string_view t = logical.text;
  ContentLine c;
  c.line = logical.line;
  std::size_t at = 0;
  while (at < t.size() && isNameChar(t[at])) ++at;
  // The scan stops at the dot, which is no name character: "item1.TEL:5" gives the group "item1"
  // and the name "TEL".
  if (at < t.size() && t[at] == '.') {
    c.group = std::string(t.substr(0, at));
    const std::size_t nameStart = ++at;
    while (at < t.size() && isNameChar(t[at])) ++at;
    c.name = std::string(t.substr(nameStart, at - nameStart));
  } else {
    c.name = std::string(t.substr(0, at));
  }
  if (c.name.empty()) return std::nullopt;
  c.name = base::upperAscii(c.name);
  // This also refuses a line whose name is followed by something other than ";" or ":".
  if (!readParameters(t, at, c.parameters)) return std::nullopt;
  c.value = std::string(t.substr(at + 1));
  return c;
}

std::vector<std::string_view> splitEscaped(std::string_view value, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      // Steps over the escaped character, so "a\;b;c" gives "a\;b" and "c". The parts are views
      // and last only as long as the text behind `value`.
      ++i;
    } else if (value[i] == separator) {
      parts.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest counts even when empty: "a;" gives two parts, and an empty value gives one.
  parts.push_back(value.substr(start));
  return parts;
}

std::string unescapeText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash with nothing after it is kept, as is one before an unknown character further
    // down.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char n = value[++i];
    if (n == 'n' || n == 'N')
      out += '\n';
    else if (n == '\\' || n == ',' || n == ';' || n == ':')
      out += n;
    else
      out += '\\', out += n;
  }
  return out;
}

std::string escapeText(std::string_view value, Semicolon semicolon) {
  std::string out;
  out.reserve(value.size() + 8);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' || c == ',' || (c == ';' && semicolon == Semicolon::Escaped)) {
      out += '\\', out += c;
    } else if (c == '\r' || c == '\n') {
      // Skips the LF so that CR LF gives one "\n" and not two.
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string contentLineText(const ContentLine& c) {
  // Apple's group label is read in any case and written as Apple writes it.
  const std::string name = c.name == "X-ABLABEL" ? "X-ABLabel" : c.name;
  std::string out = c.group.empty() ? name : c.group + "." + name;
  for (const Parameter& p : c.parameters) {
    out += ';' + p.name;
    for (std::size_t i = 0; i < p.values.size(); ++i) {
      out += i ? ',' : '=';
      std::string v;
      for (char ch : p.values[i]) {
        // A quote turned into "^'" cannot close the quoting added below. Dropping CR leaves CR LF
        // as a single "^n".
        if (ch == '^') v += "^^";
        else if (ch == '"') v += "^'";
        else if (ch == '\n') v += "^n";
        else if (ch != '\r') v += ch;
      }
      if (v.find_first_of(",;:") != std::string::npos || v.empty()) v = '"' + v + '"';
      out += v;
    }
  }
  out += ':';
  out += c.value;
  return out;
}

void appendFolded(std::string& out, std::string_view line) {
  std::size_t room = kFoldOctets;
  while (line.size() > room) {
    // The cut may fall short of `room` to keep a UTF-8 sequence whole. An ASCII line of 160 octets
    // is cut into 75, 74 and 11; one of exactly 75 is not cut.
    const std::size_t cut = base::utf8PrefixLength(line, room);
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kFoldOctets - 1;  // the blank that starts the continuation counts
  }
  out.append(line);
  out += "\r\n";
}

}  // namespace quillet::interchange
