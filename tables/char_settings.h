// The program's character handling: a case table (class and partner of each
// byte value) and the ANSI and OEM collation tables that give sort weights.
// Defaults: A-Z and a-z are partners, 0-9 digits, both collations identity.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillet::tables {

enum class CharClass : uint8_t { Other, Upper, Lower, Digit };

struct CharSettings {
  std::array<CharClass, 256> classes{};
  std::array<uint8_t, 256> partner{};
  std::array<uint8_t, 256> ansiCollation{};
  std::array<uint8_t, 256> oemCollation{};

  static CharSettings defaults();

  uint8_t toUpper(uint8_t c) const { return classes[c] == CharClass::Lower ? partner[c] : c; }
  uint8_t toLower(uint8_t c) const { return classes[c] == CharClass::Upper ? partner[c] : c; }
};

// The settings in force for the process; the program may change them.
CharSettings& charSettings();

// Collating comparison: byte by byte; at a difference the bytes' ANSI sort
// weights decide, and a shorter text that is a prefix of the other sorts
// first. Returns <0, 0 or >0.
int collatingCompare(std::string_view a, std::string_view b);

}  // namespace quillet::tables
