/*
 * Fills fixed-size fields and strips their padding. Writers build on assignFixed, which leaves no
 * byte of the field unset; readers return views into the caller's text, which must outlive them.
 */
#include "base/fixed_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace quillet::base {

void assignFixed(std::span<char> field, std::string_view value) {
  // "né" is three bytes, so a two-byte field keeps "n" and gets one blank, not half of the second
  // letter.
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

namespace {

// Fields are mostly padding: blanks are passed over eight at a time.
constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;

bool eightBlanks(const char* at) {
  std::uint64_t word;
  // Copied rather than read through a cast pointer, as `at` can have any alignment. All eight
  // bytes are equal, so byte order does not matter.
  std::memcpy(&word, at, sizeof word);
  return word == kEightBlanks;
}

}  // namespace

std::string_view clip(std::string_view text) {
  std::size_t n = text.size();
  while (n >= 8 && eightBlanks(text.data() + n - 8)) n -= 8;
  while (n > 0 && text[n - 1] == kBlank) --n;
  return text.substr(0, n);
}

std::string_view left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  // An all-blank text gives an empty view at its own end, still inside the caller's buffer.
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view trimAny(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

bool isBlank(std::string_view text) {
  std::size_t i = 0;
  while (i + 8 <= text.size() && eightBlanks(text.data() + i)) i += 8;
  // Starts at the first group that was not all blanks, or at the tail of under eight bytes.
  return text.find_first_not_of(kBlank, i) == std::string_view::npos;
}

}  // namespace quillet::base
