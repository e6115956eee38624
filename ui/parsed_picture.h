// A display picture parsed: its kind, the characters it shows and its
// display positions (see picture.h for the texts that describe pictures).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quillet::ui {

enum class PictureKind : unsigned char { Text, Date, Time, Pattern };

enum class PositionKind : unsigned char {
  Literal,     // pattern literal, shown unchanged
  ZeroDigit,   // pattern "#"
  BlankDigit,  // pattern "<"
  Month,
  Day,
  Year,
  Hour,
  Minute,
  Separator,  // "/" of a date, ":" of a time
};

struct PicturePosition {
  PositionKind kind;
  // A literal's or separator's own character; for digit positions the fill
  // shown when the value has no digit there ("0" or a blank).
  char character;

  bool isDigit() const { return kind != PositionKind::Literal && kind != PositionKind::Separator; }
};

struct Picture {
  PictureKind kind = PictureKind::Text;
  // Characters the picture shows and an entry accepts (bytes for text).
  std::size_t length = 0;
  // The display positions; empty for a text picture.
  std::vector<PicturePosition> positions;

  bool isLiteralAt(std::size_t index) const {
    return index < positions.size() && !positions[index].isDigit();
  }
  std::size_t digitCount() const {
    return static_cast<std::size_t>(
        std::count_if(positions.begin(), positions.end(), [](const auto& p) { return p.isDigit(); }));
  }
  // Characters a user may type: the length, and for a date two more, so
  // that a four-digit year fits ("12/31/2026").
  std::size_t typedLength() const { return kind == PictureKind::Date ? length + 2 : length; }
};

// Patterns hold at most this many digit positions, so that their values fit
// a signed 64-bit number.
inline constexpr std::size_t kMaxPatternDigits = 18;

}  // namespace quillet::ui
