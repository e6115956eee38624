// The small helpers over the fixed-size, blank-padded text fields of the
// application state and the records (base/fixed_text.h holds the rules).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/fixed_text.h"

namespace quillet::app {

// The whole field, trailing blanks included.
template <std::size_t N>
std::string_view view(const char (&field)[N]) {
  return std::string_view(field, N);
}

// The field's text without trailing blanks.
inline std::string clipped(std::span<const char> field) { return std::string(base::clip(base::textOf(field))); }

// True when the text holds nothing but blanks.
inline bool isBlank(std::string_view text) { return base::isBlank(text); }

}  // namespace quillet::app
