// The phone box's work area: the box's text split into short lines, and
// where the cursor stands in the box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::app {

// Line slots of the work area; the last slot is never filled, so a text
// holds at most kMaxPhoneLines lines after splitting.
inline constexpr int kPhoneLineSlots = 12;
inline constexpr int kMaxPhoneLines = 11;
inline constexpr std::size_t kPhoneLineLength = 20;

// The phone-line work area.
struct PhoneLineArea {
  char PhoneLines[kPhoneLineSlots][kPhoneLineLength];  // PhoneLines[0] is line 1
  std::int32_t PhoneLineCount = 0;                     // lines in use, 0 to 11
  std::int16_t PhoneCursor = 0;                        // 1-based cursor in the box

  // Line `i` (1-based), blank-padded.
  std::string_view line(int i) const { return {PhoneLines[i - 1], kPhoneLineLength}; }
};

}  // namespace quillet::app
