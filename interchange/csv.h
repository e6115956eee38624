// Comma-separated values: fields quoted with double quotes when they hold
// the separator, a quote or a line break; a quote inside is doubled; rows
// end with CR LF (LF alone is read too).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/byte_source.h"
#include "interchange/contact.h"

namespace quillet::interchange {

struct CsvRow {
  int line = 0;  // line the row begins on, from 1
  std::vector<std::string> fields;
};

// Reads every row of `text` (a UTF-8 byte order mark is dropped). The
// separator is the one of ",", ";" and tab found most often outside quotes
// in the first row. An error names a quoted field that is never closed or
// a field longer than kMaxLineBytes.
std::optional<Problem> readCsv(std::string_view text, std::vector<CsvRow>& rows);

// The same, one row at a time from a source read as it goes.
class CsvReader {
 public:
  // Finds the separator in the first row.
  explicit CsvReader(ByteSource& in);
  // The next row; false at the end, or with `error` set.
  bool next(CsvRow& row, std::optional<Problem>& error);

 private:
  ByteSource& in_;
  char separator_ = ',';
  int line_ = 1;
};

// Appends one row, comma-separated, ended by CR LF.
void appendCsvRow(std::string& out, const std::vector<std::string>& fields);

}  // namespace quillet::interchange
