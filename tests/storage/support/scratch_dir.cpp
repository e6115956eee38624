/*
 * Gives tests a private directory that lives as long as its ScratchDir, plus whole-file reads and
 * writes in binary mode for fixtures.
 */
#include "tests/storage/support/scratch_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillet::storage::testing {

ScratchDir::ScratchDir(const std::string& parent) {
  const std::filesystem::path base =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
  // the real name.
  std::string pattern = (base / "quillet-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code, remove_all reports a file system error instead of throwing it out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string memoryBackedTemp() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace quillet::storage::testing
