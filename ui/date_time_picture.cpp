#include "ui/date_time_picture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "clock/standard_date.h"

namespace quillet::ui {
namespace {

constexpr std::size_t kFieldCount = 3;

// Month, day and year of a date picture; hour and minute of a time picture.
std::size_t fieldIndex(PositionKind kind) {
  switch (kind) {
    case PositionKind::Month:
    case PositionKind::Hour:
      return 0;
    case PositionKind::Day:
    case PositionKind::Minute:
      return 1;
    default:
      return 2;
  }
}

// Reads the digit fields from typed text. Each position takes the character
// at the same place, except that a non-digit ending a field that already has
// a digit is left for the next position, so every later character is read
// one place earlier. A non-digit before a field's first digit is passed over.
std::array<int, kFieldCount> readFields(std::string_view text, const Picture& picture) {
  std::array<int, kFieldCount> value{};
  std::array<bool, kFieldCount> ended{};
  std::size_t at = 0;
  for (const PicturePosition& pos : picture.positions) {
    if (at >= text.size()) break;
    if (!pos.isDigit()) {
      ++at;
      continue;
    }
    const std::size_t f = fieldIndex(pos.kind);
    if (ended[f]) continue;
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      value[f] = value[f] * 10 + (c - '0');
      ++at;
    } else if (value[f] == 0) {
      ++at;
    } else {
      ended[f] = true;
    }
  }
  return value;
}

// The month, day and year of a typed date, in the picture's order: three
// runs of digits between other characters ("1/5/97", "12-31-2026",
// " 1/05/97"), two (the year left out, year 0), or the digits alone as
// "123197" or "12312026". The year has two digits or four. None for any
// other text; a text without digits is all zeros.
std::optional<std::array<int, kFieldCount>> readDateFields(std::string_view text, const Picture& picture) {
  std::vector<std::string_view> runs;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] < '0' || text[at] > '9') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    runs.push_back(text.substr(at, end - at));
    at = end;
  }
  if (runs.size() == 1 && (runs[0].size() == 6 || runs[0].size() == 8)) {
    const std::string_view digits = runs[0];
    runs = {digits.substr(0, 2), digits.substr(2, 2), digits.substr(4)};
  }
  if (runs.size() > kFieldCount || runs.size() == 1) return std::nullopt;
  // The picture's order of its digit fields.
  std::vector<std::size_t> order;
  for (const PicturePosition& pos : picture.positions) {
    if (!pos.isDigit()) continue;
    const std::size_t f = fieldIndex(pos.kind);
    if (std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
  }
  std::array<int, kFieldCount> value{};
  for (std::size_t i = 0; i < runs.size() && i < order.size(); ++i) {
    const std::string_view run = runs[i];
    const bool year = order[i] == fieldIndex(PositionKind::Year);
    if (run.size() > (year ? 4u : 2u) || (year && run.size() == 3)) return std::nullopt;
    int n = 0;
    for (char c : run) n = n * 10 + (c - '0');
    value[order[i]] = n;
  }
  return value;
}

// Shows the fields' values in their positions as two digits each; a leading
// zero shows the position's fill. With `blank` every digit position is blank.
std::string showFields(const Picture& picture, std::array<int, kFieldCount> value, bool blank) {
  std::string out;
  std::array<int, kFieldCount> shown{};
  for (const PicturePosition& pos : picture.positions) {
    if (!pos.isDigit()) {
      out += pos.character;
      continue;
    }
    const std::size_t f = fieldIndex(pos.kind);
    const int digit = shown[f]++ == 0 ? value[f] / 10 % 10 : value[f] % 10;
    if (blank)
      out += ' ';
    else if (shown[f] == 1 && digit == 0)
      out += pos.character;
    else
      out += static_cast<char>('0' + digit);
  }
  return out;
}

Picture fromLayout(PictureKind kind, std::initializer_list<PicturePosition> positions) {
  Picture p;
  p.kind = kind;
  p.positions = positions;
  p.length = p.positions.size();
  return p;
}

}  // namespace

Picture datePicture() {
  using K = PositionKind;
  return fromLayout(PictureKind::Date, {{K::Month, ' '},
                                        {K::Month, '0'},
                                        {K::Separator, '/'},
                                        {K::Day, '0'},
                                        {K::Day, '0'},
                                        {K::Separator, '/'},
                                        {K::Year, '0'},
                                        {K::Year, '0'}});
}

Picture timePicture() {
  using K = PositionKind;
  return fromLayout(
      PictureKind::Time,
      {{K::Hour, ' '}, {K::Hour, '0'}, {K::Separator, ':'}, {K::Minute, '0'}, {K::Minute, '0'}});
}

std::string formatDate(std::int32_t date, const Picture& picture) {
  const std::optional<clock::CalendarDate> d = clock::calendarDate(date);
  if (!d) return showFields(picture, {}, true);
  return showFields(picture, {d->month, d->day, d->year % 100}, false);
}

std::string formatTime(std::int32_t time, const Picture& picture) {
  const clock::TimeOfDay t = clock::timeOfDay(time);
  return showFields(picture, {t.hour, t.minute, 0}, false);
}

std::int32_t deformatDate(std::string_view text, const Picture& picture, int currentYear) {
  const std::optional<std::array<int, kFieldCount>> fields = readDateFields(text, picture);
  if (!fields) return clock::kInvalidValue;
  auto [month, day, year] = *fields;
  if (month == 0 && day == 0 && year == 0) return 0;
  if (year < 100) year = clock::widenTwoDigitYear(year, currentYear);
  // Month and day as typed: month 15 or day 31 of a shorter month is no
  // date, never carried into the next year or month.
  return clock::standardDate(year, month, day);
}

std::int32_t deformatTime(std::string_view text, const Picture& picture) {
  const auto [hour, minute, unused] = readFields(text, picture);
  if (hour > 23 || minute > 59) return clock::kInvalidValue;
  return clock::standardTime(hour, minute, 0, 0);
}

}  // namespace quillet::ui
