/*
 * Turns a picture text into a Picture and uses that to show stored values and to read typed text
 * back as numbers. parsePicture builds the Picture; FORMAT and DEFORMAT then switch on its kind,
 * handing dates and times to the routines of date_time_picture.h and handling text and patterns
 * here. Nothing is kept between calls, so one Picture serves for many values.
 */
#include "ui/picture.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/fixed_text.h"
#include "clock/today.h"
#include "ui/date_time_picture.h"

namespace quillet::ui {
namespace {

constexpr std::size_t kMaxTextLength = 255;

std::optional<Picture> parseText(std::string_view digits) {
  std::size_t n = 0;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, n);
  // The whole rest must be a number from 1 to 255: "s20" passes, while "s", "s0", "s256" and
  // "s20x" are refused.
  if (digits.empty() || ec != std::errc() || p != end || n < 1 || n > kMaxTextLength)
    return std::nullopt;
  Picture picture;
  picture.kind = PictureKind::Text;
  picture.length = n;
  return picture;
}

std::optional<Picture> parsePattern(std::string_view layout) {
  Picture picture;
  picture.kind = PictureKind::Pattern;
  for (char c : layout) {
    if (c == '#')
      picture.positions.push_back({PositionKind::ZeroDigit, '0'});
    else if (c == '<')
      picture.positions.push_back({PositionKind::BlankDigit, ' '});
    else
      picture.positions.push_back({PositionKind::Literal, c});
  }
  // Eighteen nines stay below INT64_MAX, so a number typed into a parsed pattern fits. Literals do
  // not count towards the limit.
  if (picture.digitCount() > kMaxPatternDigits) return std::nullopt;
  picture.length = picture.positions.size();
  return picture;
}

// The number `text` begins with after leading blanks; 0 when none.
std::int64_t leadingNumber(std::string_view text) {
  text = base::left(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  // from_chars leaves value untouched when it finds no number or one too large for 64 bits, so
  // both give 0. Text after the digits is ignored: "12 pcs" gives 12.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Digits fill the digit positions from the right; the rest show their fill.
// A number with more digits than positions shows "#" in every digit place.
// The sign is not shown: a pattern has no place for it.
std::string formatPattern(std::int64_t value, const Picture& picture) {
  const std::size_t places = picture.digitCount();
  if (places == 0) return std::string(picture.length, base::kBlank);
  // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude has no signed 64-bit
  // form.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  const bool overflow = digits.size() > places;
  std::string out(picture.length, base::kBlank);
  std::size_t remaining = digits.size();
  // Going from the right, 5 in the layout "<#.##" becomes " 0.05": the last place takes the 5, the
  // other "#" places show zeros and "<" its blank. The value 0 still has one digit, so the last
  // place shows "0" even if it is a "<".
  for (std::size_t i = picture.positions.size(); i-- > 0;) {
    const PicturePosition& pos = picture.positions[i];
    if (!pos.isDigit())
      out[i] = pos.character;
    else if (overflow)
      out[i] = '#';
    else
      out[i] = remaining > 0 ? digits[--remaining] : pos.character;
  }
  return out;
}

// The digits in the digit positions; a blank there counts as 0.
std::int64_t deformatPattern(std::string_view text, const Picture& picture) {
  std::uint64_t value = 0;  // a hand-made picture may hold more digits than fit
  // Text shorter than the picture is read only as far as it goes, so "12" in "####" gives 12, not
  // 1200.
  const std::size_t n = std::min(text.size(), picture.positions.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!picture.positions[i].isDigit()) continue;
    const char c = text[i];
    if (c >= '0' && c <= '9')
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    else if (c == base::kBlank)
      value *= 10;
  }
  return value > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(value);
}

// Dates and times are stored in 32 bits; a wider value is no date or time.
std::int32_t asStored(std::int64_t value) {
  // A bare cast would wrap: 4294967300 would turn into 4 and show as a real date.
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

std::optional<Picture> parsePicture(std::string_view text) {
  if (!text.empty() && text[0] == '@') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::string_view rest = text.substr(1);
  switch (text[0]) {
    case 's':
    case 'S':
      return parseText(rest);
    case 'd':
    case 'D':
      if (rest == "1") return datePicture();
      return std::nullopt;
    case 't':
    case 'T':
      if (rest == "1") return timePicture();
      return std::nullopt;
    case 'p':
    case 'P':
      // The closing letter must match the opening one in case too: "p##p" and "P##P" parse, "p##P"
      // does not.
      if (rest.empty() || rest.back() != text[0]) return std::nullopt;
      return parsePattern(rest.substr(0, rest.size() - 1));
    default:
      return std::nullopt;
  }
}

std::string FORMAT(std::int64_t value, const Picture& picture) {
  switch (picture.kind) {
    case PictureKind::Text:
      return base::fixedText(std::to_string(value), picture.length);
    case PictureKind::Date:
      return formatDate(asStored(value), picture);
    case PictureKind::Time:
      return formatTime(asStored(value), picture);
    case PictureKind::Pattern:
      return formatPattern(value, picture);
  }
  return {};
}

std::string FORMAT(std::string_view value, const Picture& picture) {
  if (picture.kind == PictureKind::Text) return base::fixedText(value, picture.length);
  // The text must hold the stored number, not a shown date: "12/31/26" under a date picture is
  // taken as standard date 12.
  return FORMAT(leadingNumber(value), picture);
}

std::int64_t DEFORMAT(std::string_view text, const Picture& picture, int year) {
  switch (picture.kind) {
    case PictureKind::Text:
      return leadingNumber(text);
    case PictureKind::Date:
      return deformatDate(text, picture, year);
    case PictureKind::Time:
      return deformatTime(text, picture);
    case PictureKind::Pattern:
      return deformatPattern(text, picture);
  }
  return 0;
}

std::int64_t DEFORMAT(std::string_view text, const Picture& picture) {
  const int year = picture.kind == PictureKind::Date ? clock::currentYear() : 0;
  return DEFORMAT(text, picture, year);
}

}  // namespace quillet::ui
