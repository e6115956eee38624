// Files compiled into the program from resources/data/.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quillet::resources {

// The bytes of the embedded file at `name` (a path relative to
// resources/data/, for example "windows/quillet.qwd"), or nothing.
std::optional<std::string_view> embeddedFile(std::string_view name);

// Every embedded file's name, sorted.
std::vector<std::string_view> embeddedFileNames();

}  // namespace quillet::resources
