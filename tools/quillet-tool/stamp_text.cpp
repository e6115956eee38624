/*
 * Turns a stamp into text and back, leaving the calendar arithmetic to the clock functions in both
 * directions. The text stops at the second, so a parsed stamp has zero for the part below it.
 */
#include "tools/quillet-tool/stamp_text.h"

#include <cstdio>

#include "clock/standard_date.h"

namespace quillet::tool {

std::string stampText(cards::Stamp stamp) {
  std::optional<clock::CalendarDate> d = clock::calendarDate(stamp.date);
  if (!d) return "none";
  clock::TimeOfDay t = clock::timeOfDay(stamp.time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d->year, d->month, d->day, t.hour, t.minute,
                t.second);
  return text;
}

std::optional<cards::Stamp> parseStamp(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  std::string s(text);
  // %n stores the characters read and isn't counted among the six fields. Comparing it with the
  // size refuses trailing text: "2024-01-02 03:04:05x" reads 19 of 20.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
      used != static_cast<int>(s.size()))
    return std::nullopt;
  std::int32_t date = clock::standardDate(year, month, day);
  std::int32_t time = clock::standardTime(hour, minute, second, 0);
  if (date == clock::kInvalidValue || time == clock::kInvalidValue) return std::nullopt;
  return cards::Stamp{date, time};
}

}  // namespace quillet::tool
