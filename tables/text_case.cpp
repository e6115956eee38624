/*
 * Maps each byte separately, so the result keeps the input's length.
 */
#include "tables/text_case.h"

#include "tables/char_settings.h"

namespace quillet::tables {

std::string upperCase(std::string_view text) {
  const CharSettings& cs = charSettings();
  std::string out(text);
  // Without the unsigned cast, bytes above 127 could go in negative.
  for (char& c : out) c = static_cast<char>(cs.toUpper(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace quillet::tables
