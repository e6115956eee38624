/*
 * Reads and writes rows of separated values. CsvReader peeks through the first row to choose a
 * separator, and each call of next then takes one row off the source; readCsv collects the rows of
 * a text in memory. line_ moves with the line breaks read, inside quotes too, so that rows and
 * errors name physical lines. Field and row sizes are checked during reading, as a row is held in
 * memory whole.
 */
#include "interchange/csv.h"

#include "interchange/content_line.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

Problem tooLong(int line) {
  return Problem{line, "field longer than " + std::to_string(kMaxLineBytes >> 20) + " MB"};
}

}  // namespace

CsvReader::CsvReader(ByteSource& in) : in_(in) {
  in_.dropByteOrderMark();
  // The first row, up to its end or the longest line read.
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (std::size_t i = 0; i <= kMaxLineBytes; ++i) {
    const int c = in_.peek(i);
    if (c < 0) break;
    // A doubled quote flips this twice and so changes nothing.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // The comma wins ties, and ";" wins over an equal number of tabs. "Name;Phone, home;Note" has
  // two semicolons to one comma and gives ";".
  if (semicolons > commas && semicolons >= tabs) separator_ = ';';
  else if (tabs > commas) separator_ = '\t';
}

bool CsvReader::next(CsvRow& row, std::optional<Problem>& error) {
  row = CsvRow{line_, {}};
  std::string field;
  std::size_t rowBytes = 0;
  // Ends the field; false (with `error` set) when the row grows too long.
  auto endField = [&] {
    // The extra byte stands for the separator, so a row of nothing but empty fields meets the
    // limit too.
    rowBytes += field.size() + 1;
    row.fields.push_back(std::move(field));
    field.clear();
    if (rowBytes <= kMaxEntryBytes) return true;
    error = Problem{row.line, "row longer than " + std::to_string(kMaxEntryBytes >> 20) + " MB"};
    return false;
  };
  for (int c; (c = in_.peek()) >= 0;) {
    // A quote opens quoting only while the field is empty; later on it is plain text. Text after
    // the closing quote joins the same field.
    if (c == '"' && field.empty()) {
      // A quoted field runs to the quote not followed by another.
      const int opened = line_;
      in_.skip();
      while (true) {
        const int d = in_.peek();
        if (d < 0) {
          error = Problem{opened, "quoted field is not closed"};
          return false;
        }
        if (d == '"') {
          in_.skip();
          if (in_.peek() != '"') break;
          field += '"';
          in_.skip();
          continue;
        }
        // CR LF is counted once, at its LF.
        if (d == '\n' || (d == '\r' && in_.peek(1) != '\n')) ++line_;
        field += static_cast<char>(d);
        in_.skip();
        if (field.size() > kMaxLineBytes) {
          error = tooLong(opened);
          return false;
        }
      }
      continue;
    }
    in_.skip();
    if (c == separator_) {
      if (!endField()) return false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && in_.peek() == '\n') in_.skip();
      ++line_;
      return endField();
    }
    field += static_cast<char>(c);
    if (field.size() > kMaxLineBytes) {
      error = tooLong(line_);
      return false;
    }
  }
  // Input ending in a line break has no further row, while a last row without one is still
  // returned.
  if (field.empty() && row.fields.empty()) return false;
  return endField();
}

std::optional<Problem> readCsv(std::string_view text, std::vector<CsvRow>& rows) {
  ByteSource in(text);
  CsvReader reader(in);
  CsvRow row;
  std::optional<Problem> error;
  while (reader.next(row, error)) rows.push_back(std::move(row));
  return error;
}

void appendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const std::string& f = fields[i];
    // Rows are written with commas, so a semicolon or tab needs no quotes here.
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
