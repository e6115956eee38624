/*
 * Reads in binary mode, so line breaks arrive unchanged and digests cover the file's exact bytes.
 */
#include "tools/quillet-tool/whole_file.h"

#include <fstream>
#include <sstream>

namespace quillet::tool {

std::optional<std::string> wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file sets the fail state on `bytes`, not `in`, and gives an empty string.
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace quillet::tool
