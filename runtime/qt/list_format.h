// List box formats such as "[16607L(2)]": groups in brackets holding
// columns of a width, an alignment letter and an indent in parentheses.
// The program's lists have one column; its alignment and indent are kept.
#pragma once

#include <string_view>

namespace quillet::runtime::qt {

struct ListFormat {
  int width = 0;       // dialog units, 0 when not given
  char align = 'L';    // 'L', 'R', 'C' or 'D'
  int indent = 0;      // dialog units
};

// The first column of `format`; defaults for what the text leaves out.
ListFormat parseListFormat(std::string_view format);

}  // namespace quillet::runtime::qt
