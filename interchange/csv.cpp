/*
 * Reads and writes CSV text one character at a time. readCsv picks the separator from the first
 * row, then moves a single offset through the text, building one field, the row it belongs to and
 * a running line count. A separator or line break outside quotes hands the field on. An error
 * stops the reading, with the rows finished so far left in the output.
 */
#include "interchange/csv.h"

#include "interchange/content_line.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

// A doubled quote flips the state twice and so changes nothing. Ties with the comma go to the
// comma: "a;b,c" counts one of each and gives ','.
char separatorOf(std::string_view text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas) return '\t';
  return ',';
}

// Moves past CR LF, LF or CR as one break and counts one line; at any other character nothing
// changes. `at` must be inside the text.
bool lineBreakAt(std::string_view text, std::size_t& at, int& line) {
  if (text[at] == '\r') {
    if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
  } else if (text[at] != '\n') {
    return false;
  }
  ++at;
  ++line;
  return true;
}

Problem tooLong(int line) {
  return Problem{line, "field longer than " + std::to_string(kMaxLineBytes >> 20) + " MB"};
}

}  // namespace

std::optional<Problem> readCsv(std::string_view text, std::vector<CsvRow>& rows) {
  text = withoutBom(text);
  const char separator = separatorOf(text);
  std::size_t at = 0;
  int line = 1;
  CsvRow row{line, {}};
  std::string field;
  while (at < text.size()) {
    if (text[at] == '"' && field.empty()) {
      // A quoted field runs to the quote not followed by another.
      const int opened = line;
      ++at;
      while (true) {
        if (at >= text.size()) return Problem{opened, "quoted field is not closed"};
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        // CR LF is counted at its LF, so a break inside quotes adds one line.
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n')))
          ++line;
        field += text[at++];
        if (field.size() > kMaxLineBytes) return tooLong(opened);
      }
      // Text between the closing quote and the next separator joins the same field.
      continue;
    }
    if (text[at] == separator) {
      row.fields.push_back(std::move(field));
      // A moved-from string has no certain content, and the opening quote test needs an empty one.
      field.clear();
      ++at;
      continue;
    }
    if (lineBreakAt(text, at, line)) {
      row.fields.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row = CsvRow{line, {}};
      continue;
    }
    field += text[at++];
    if (field.size() > kMaxLineBytes) return tooLong(line);
  }
  // Takes a last row without a line break: "a," gives two fields, while text ending in a break
  // adds no row.
  if (!field.empty() || !row.fields.empty()) {
    row.fields.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return std::nullopt;
}

void appendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const std::string& f = fields[i];
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace quillet::interchange
