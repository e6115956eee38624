// The text of the fatal "Runtime error" box, shared by both runtimes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::runtime {

inline constexpr const char* kFatalErrorCaption = "Runtime error";

// The error text of `code`, " : " and `extra`; `extra` alone without a code.
std::string fatalErrorText(std::optional<int> code, std::string_view extra);

}  // namespace quillet::runtime
