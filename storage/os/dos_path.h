// Path completion for file names handed to the file services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::storage {

// Default extension of a keyed page file.
inline constexpr std::string_view kDefaultExtension = ".KSF";

// Completes `name` to a full path: a name beginning with "/" is absolute,
// any other is taken from the current directory; "." and ".." components
// and repeated slashes are resolved by name (".." above the root stays at
// the root); `extension` is appended when the last component has none (no
// dot after its first character) and does not end with a dot, a single
// trailing dot being the way to ask for no extension, as under DOS. The case
// of every character is kept. Answers 0, or 3 when the current directory
// cannot be read or the result would reach PATH_MAX.
[[nodiscard]] std::uint16_t completePath(std::string_view name, std::string_view extension,
                                         std::string& full);

}  // namespace quillet::storage
