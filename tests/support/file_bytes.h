// A file's bytes read and written whole, for tests that look at or damage
// what is on disk.
#pragma once

#include <string>

namespace quillet::testing {

// The file's bytes (empty when it cannot be read).
std::string FileBytes(const std::string& path);
inline std::string ReadFileBytes(const std::string& path) { return FileBytes(path); }
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace quillet::testing
