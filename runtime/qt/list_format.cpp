/*
 * Reads the first column of a list format from left to right, each part optional: "[16607L(2)]"
 * gives width 16607, align 'L' and indent 2.
 */
#include "runtime/qt/list_format.h"

namespace quillet::runtime::qt {
namespace {

int readNumber(std::string_view text, size_t& at) {
  int value = 0;
  // The limit stops the value at 999999 at most, well within an int; no digits give 0.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000)
    value = value * 10 + (text[at++] - '0');
  return value;
}

}  // namespace

ListFormat parseListFormat(std::string_view format) {
  ListFormat column;
  size_t at = 0;
  while (at < format.size() && format[at] == '[') ++at;
  column.width = readNumber(format, at);
  if (at < format.size() && (format[at] == 'L' || format[at] == 'R' || format[at] == 'C' || format[at] == 'D'))
    column.align = format[at++];
  if (at < format.size() && format[at] == '(') {
    ++at;
    column.indent = readNumber(format, at);
  }
  return column;
}

}  // namespace quillet::runtime::qt
