#include "app/phone_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_editing.h"
#include "app/field_text.h"
#include "base/fixed_text.h"
#include "locale/phone_layout.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"
#include "ui/picture.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

constexpr std::string_view kSeparator = "\r\n";

// A line ends at a separator, and also at a carriage return or a line feed
// of its own (pasted or typed text): no line ever holds either.
constexpr std::string_view kLineBreakCharacters = "\r\n";

// Length of the line break at `at`: the separator, or one lone character.
std::size_t breakLength(std::string_view text, std::size_t at) {
  return text.substr(at, kSeparator.size()) == kSeparator ? kSeparator.size() : 1;
}

// The runtime's numeric test: leading blanks, then one number (sign,
// digits, decimal point, exponent) that takes up the rest of the text.
// Gives the number's whole part, which is what a pattern lays out.
std::optional<std::int64_t> readNumber(std::string_view text) {
  text = base::left(text);
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // from_chars would take "inf" and "nan" as numbers; a line never does.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return std::nullopt;
  std::int64_t whole = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), whole);
  if (ec == std::errc() && end == body.data() + body.size()) return text[0] == '-' ? -whole : whole;
  double value = 0;
  auto [dend, dec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (dec != std::errc() || dend != body.data() + body.size()) return std::nullopt;
  if (text[0] == '-') value = -value;
  constexpr double kLimit = 9.2e18;  // inside the int64 range
  return static_cast<std::int64_t>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

struct PhoneLayout {
  std::size_t length;    // characters of the bare number
  const char* picture;   // its telephone layout
};

constexpr PhoneLayout kLayouts[] = {
    {7, "P###-####P"},
    {10, "P(###) ###-####P"},
    {11, "P# (###) ###-####P"},
};

// A line of digits alone, perhaps after a "+": what is read as a number
// of the user's region.
bool digitsOnly(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line laid out as a telephone number, or none when it stays as typed:
// for the North American plan the line that reads as one number of 7, 10
// or 11 characters, elsewhere a valid number of the region in its national
// form (a foreign one in the international form), within a line's length.
std::optional<std::string> laidOut(std::string_view text) {
  const std::string& region = locale::phoneRegion();
  if (!locale::dialsNorthAmerican(region)) {
    if (!digitsOnly(text)) return std::nullopt;
    std::optional<std::string> laid = locale::phoneLayout(text, region);
    if (!laid || laid->size() > kPhoneLineLength) return std::nullopt;
    return laid;
  }
  const std::optional<std::int64_t> number = readNumber(text);
  if (!number) return std::nullopt;
  for (const PhoneLayout& layout : kLayouts)
    if (text.size() == layout.length) return ui::FORMAT(*number, *ui::parsePicture(layout.picture));
  return std::nullopt;
}

std::span<char> lineField(PhoneLineArea& area, int i) { return area.PhoneLines[i - 1]; }

// Length of the text the lines join to.
std::size_t joinedLength(const PhoneLineArea& area) {
  std::size_t length = 0;
  for (int i = 1; i <= area.PhoneLineCount; ++i)
    length += base::clip(area.line(i)).size() + (i > 1 ? kSeparator.size() : 0);
  return length;
}

}  // namespace

void SplitPhoneLines() {
  AppState& s = App();
  PhoneLineArea& area = s.Phones;
  const std::string_view work = view(s.QLT.PHONES);
  for (int i = 1; i <= kPhoneLineSlots; ++i) base::blankFixed(lineField(area, i));
  std::size_t start = 0;
  int i = 1;
  for (;; ++i) {
    std::size_t end = work.find_first_of(kLineBreakCharacters, start);
    std::string_view line = work.substr(start, end == std::string_view::npos ? work.size() - start : end - start);
    // The line where the split stops keeps its leading blanks; a line after
    // the eleventh is dropped.
    if (end == std::string_view::npos || i == kMaxPhoneLines) {
      base::assignFixed(lineField(area, i), line);
      break;
    }
    base::assignFixed(lineField(area, i), base::left(line));
    start = end + breakLength(work, end);
  }
  area.PhoneLineCount = i;
}

void TrimPhoneLines() {
  PhoneLineArea& area = App().Phones;
  while (area.PhoneLineCount >= 1 && isBlank(area.line(area.PhoneLineCount))) --area.PhoneLineCount;
}

void JoinPhoneLines() {
  AppState& s = App();
  const PhoneLineArea& area = s.Phones;
  std::string phones(area.line(1));
  for (int i = 2; i <= area.PhoneLineCount; ++i) {
    phones = std::string(base::clip(phones));
    phones += kSeparator;
    phones += base::clip(area.line(i));
  }
  base::assignFixed(s.QLT.PHONES, phones);
}

void FormatPhoneNumbers() {
  PhoneLineArea& area = App().Phones;
  // The cursor moves for the lines that begin before it: a layout below the
  // cursor would otherwise push the line break into a later line.
  const std::int32_t cursor = area.PhoneCursor;
  std::int32_t lineStart = 1;
  // A layout adds characters: one that would push the end of the text past
  // the field is left out, so that the join cuts nothing that was typed.
  std::size_t length = joinedLength(area);
  for (int i = 1; i <= area.PhoneLineCount; ++i) {
    std::string_view text = base::clip(area.line(i));
    const bool beforeCursor = lineStart < cursor;
    lineStart += static_cast<std::int32_t>(text.size() + kSeparator.size());
    const std::optional<std::string> laid = laidOut(text);
    if (!laid) continue;
    const auto added = static_cast<std::int64_t>(laid->size()) - static_cast<std::int64_t>(text.size());
    if (static_cast<std::int64_t>(length) + added > static_cast<std::int64_t>(sizeof App().QLT.PHONES)) continue;
    length = static_cast<std::size_t>(static_cast<std::int64_t>(length) + added);
    base::assignFixed(lineField(area, i), *laid);
    if (beforeCursor) area.PhoneCursor = static_cast<std::int16_t>(area.PhoneCursor + added);
  }
}

// Entering the box starts editing and tidies the text; no number is laid
// out yet. The box is refreshed only when the tidying changed its text.
void PhoneBoxGotFocus() {
  CardEditingStarts();
  AppState& s = App();
  const std::string before(view(s.QLT.PHONES));
  SplitPhoneLines();
  TrimPhoneLines();
  JoinPhoneLines();
  if (view(s.QLT.PHONES) != before) Runtime().refresh(control::PhoneBox);
}

// Leaving the box after a change: the box has stored its text already.
void PhoneBoxAccepted() {
  SplitPhoneLines();
  // Trimmed first, so that the layouts count only the lines joined; no
  // layout makes a line blank or a blank line not.
  TrimPhoneLines();
  FormatPhoneNumbers();
  JoinPhoneLines();
  Runtime().refresh(control::PhoneBox);
}

// Enter in the box: lay out the lines typed so far before the box breaks
// the line, keeping the cursor after the same character. With eleven lines
// the text is left as typed, since splitting would drop what lies beyond.
void PhoneBoxPreAlert() {
  runtime::WindowRuntime& rt = Runtime();
  PhoneLineArea& area = App().Phones;
  SplitPhoneLines();
  if (area.PhoneLineCount >= kMaxPhoneLines) return;
  area.PhoneCursor = static_cast<std::int16_t>(rt.selectionStart(control::PhoneBox));
  rt.store(control::PhoneBox);
  SplitPhoneLines();
  FormatPhoneNumbers();
  JoinPhoneLines();
  rt.refresh(control::PhoneBox);
  rt.select(control::PhoneBox, area.PhoneCursor);
}

}  // namespace quillet::app
