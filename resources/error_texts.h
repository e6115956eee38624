// The program's string table of error texts, keyed by error code.
#pragma once

#include <optional>
#include <string_view>

namespace quillet::resources {

// The text of string table entry `code`, or nothing when the table has no
// entry for it. The texts are read once from the embedded "error_texts.txt".
std::optional<std::string_view> errorText(int code);

}  // namespace quillet::resources
