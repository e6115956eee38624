// A fresh temporary directory for one test, removed with everything in it.
#pragma once

#include <string>

namespace quillet::storage::testing {

class ScratchDir {
 public:
  // In the system's temporary directory, or in `parent` when one is given.
  explicit ScratchDir(const std::string& parent = "");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A directory in memory (/dev/shm) when the system has one, else "": for
// tests that write and sync many small files.
std::string memoryBackedTemp();

// Whole contents of a file ("" when it is missing) and a writer for fixtures.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace quillet::storage::testing
