/*
 * Builds the default character tables and orders texts by the ANSI weights held in charSettings()
 * at the time of the call, so a change of those settings can change the order.
 */
#include "tables/char_settings.h"

namespace quillet::tables {

CharSettings CharSettings::defaults() {
  CharSettings s;
  for (int c = 0; c < 256; ++c) {
    s.classes[c] = CharClass::Other;
    s.partner[c] = static_cast<uint8_t>(c);
    s.ansiCollation[c] = static_cast<uint8_t>(c);
    s.oemCollation[c] = static_cast<uint8_t>(c);
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    s.classes[c] = CharClass::Upper;
    s.classes[c + 32] = CharClass::Lower;
    s.partner[c] = static_cast<uint8_t>(c + 32);
    s.partner[c + 32] = static_cast<uint8_t>(c);
  }
  for (int c = '0'; c <= '9'; ++c) s.classes[c] = CharClass::Digit;
  return s;
}

int collatingCompare(std::string_view a, std::string_view b) {
  const auto& weight = charSettings().ansiCollation;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<uint8_t>(a[i]);
    auto y = static_cast<uint8_t>(b[i]);
    // Different bytes of equal weight count as equal and the scan goes on, so two texts with
    // different bytes can still compare as 0.
    if (x != y && weight[x] != weight[y]) return weight[x] < weight[y] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace quillet::tables
