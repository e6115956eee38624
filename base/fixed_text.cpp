#include "base/fixed_text.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"

namespace quillet::base {

void assignFixed(std::span<char> field, std::string_view value) {
  const std::string_view kept = utf8Prefix(value, field.size());
  // The value may be a view into the field itself.
  if (!kept.empty()) std::memmove(field.data(), kept.data(), kept.size());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(kept.size()), field.end(), kBlank);
}

std::string fixedText(std::string_view value, std::size_t size) {
  std::string out(size, kBlank);
  assignFixed(out, value);
  return out;
}

void blankFixed(std::span<char> field) { std::fill(field.begin(), field.end(), kBlank); }

std::string_view clip(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlank);
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view trimAny(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(kBlank) == std::string_view::npos;
}

}  // namespace quillet::base
