// A small file read whole, as the vCard folder's files are.
#pragma once

#include <optional>
#include <string>

namespace quillet::tool {

// The bytes of the file at `path`; nothing when it cannot be read.
std::optional<std::string> wholeFile(const std::string& path);

}  // namespace quillet::tool
