/*
 * Copies a whole file to or from one string in binary mode, so bytes pass unchanged; writing
 * replaces whatever the file held before.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <sstream>

namespace quillet::testing {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillet::testing
