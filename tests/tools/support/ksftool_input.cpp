/*
 * Builds put and del lines from raw bytes, written as hex so that any byte, even a newline, fits
 * on a line.
 */
#include "tests/tools/support/ksftool_input.h"

#include <cstdio>

namespace quillet::tools_test {

std::string hexOf(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

std::string putLine(const std::string& key, const std::string& data) {
  return "put " + hexOf(key) + " " + hexOf(data) + "\n";
}

std::string delLine(const std::string& key) { return "del " + hexOf(key) + "\n"; }

std::string noise(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes each time; bits 16 to 23 are
    // taken.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

}  // namespace quillet::tools_test
