/*
 * Changes and compares case one byte at a time, so a result keeps its input's length, and bytes
 * outside A-Z and a-z must match exactly.
 */
#include "base/ascii.h"

#include <algorithm>

namespace quillet::base {

std::string upperAscii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), asciiUpper);
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), asciiLower);
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace quillet::base
