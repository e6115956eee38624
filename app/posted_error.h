// The outcome of the last file or list operation: the code, and its text
// (the string table's, or the table layer's own).
#pragma once

#include <string>

namespace quillet::app {

struct PostedError {
  int code = 0;
  std::string text;
};

}  // namespace quillet::app
