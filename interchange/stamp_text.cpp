/*
 * Turns card stamps into text and back. Reading goes through `readParts`, whose helpers move one
 * shared position over the text and fill a `Parts`; `parseStamp` then moves a zoned moment to
 * local time and makes the stamp. Writing goes through `format`, for UTC text after the moment has
 * been converted. The UID functions put a prefix before the same text or take it off. Conversions
 * between local time and UTC use the time zone of the running process.
 */
#include "interchange/stamp_text.h"

#include <cstdio>
#include <ctime>

#include "base/ascii.h"
#include "clock/standard_date.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

constexpr std::string_view kUidPrefix = "quillet:created:";

// Reads exactly `count` digits at `at`.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  // Moved only on success, so a failed call leaves the position where it was, though `out` may
  // already hold part of the number.
  at += count;
  return true;
}

bool skip(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

struct Parts {
  clock::CalendarDate date;
  clock::TimeOfDay time;
  // Kept apart from `time`, because a given 00:00 and no time at all both leave zeros there.
  bool hasTime = false;
  bool hasZone = false;
  int zoneMinutes = 0;  // east of UTC
};

bool readTime(std::string_view t, std::size_t& at, Parts& p) {
  // A colon after the hour marks the extended form, and the seconds then need one too: "10:30:00"
  // or "103000", but not "10:3000".
  const bool extended = at + 2 < t.size() && t[at + 2] == ':';
  if (!digits(t, at, 2, p.time.hour)) return false;
  if (extended && !skip(t, at, ':')) return false;
  if (!digits(t, at, 2, p.time.minute)) return false;
  // Seconds may be left out: in "1030Z" the time ends at the zone.
  if (at < t.size() && (t[at] != 'Z' && t[at] != '+' && t[at] != '-')) {
    if (extended && !skip(t, at, ':')) return false;
    if (!digits(t, at, 2, p.time.second)) return false;
    if (skip(t, at, '.') || skip(t, at, ',')) {
      // Hundredths from the first two digits of the fraction.
      int tenths = 0, hundredths = 0;
      if (!digits(t, at, 1, tenths)) return false;
      std::size_t before = at;
      if (!digits(t, at, 1, hundredths)) at = before, hundredths = 0;
      while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
      // ".2" gives 2 * 10 + 0 = 20 and ".257" gives 25: further digits are dropped, not rounded.
      p.time.hundredths = tenths * 10 + hundredths;
    }
  }
  p.hasTime = true;
  return true;
}

bool readZone(std::string_view t, std::size_t& at, Parts& p) {
  if (at == t.size()) return true;
  p.hasZone = true;
  if (skip(t, at, 'Z')) return at == t.size();
  // Looked at before `skip` steps over the sign. "-05:30" gives -1 * (5 * 60 + 30) = -330 minutes,
  // and "+01" alone is a whole hour.
  const int sign = t[at] == '-' ? -1 : 1;
  if (!skip(t, at, '+') && !skip(t, at, '-')) return false;
  int hours = 0, minutes = 0;
  if (!digits(t, at, 2, hours)) return false;
  skip(t, at, ':');
  if (at < t.size() && !digits(t, at, 2, minutes)) return false;
  p.zoneMinutes = sign * (hours * 60 + minutes);
  return at == t.size() && hours < 24 && minutes < 60;
}

// Date and time styles are judged apart, so "20240115T10:30:00" is read too. Text left over after
// the last part fails the whole.
std::optional<Parts> readParts(std::string_view t) {
  Parts p;
  std::size_t at = 0;
  if (!digits(t, at, 4, p.date.year)) return std::nullopt;
  const bool extended = skip(t, at, '-');
  if (!digits(t, at, 2, p.date.month)) return std::nullopt;
  if (extended && !skip(t, at, '-')) return std::nullopt;
  if (!digits(t, at, 2, p.date.day)) return std::nullopt;
  if (skip(t, at, 'T') || skip(t, at, ' ')) {
    if (!readTime(t, at, p)) return std::nullopt;
  }
  if (!readZone(t, at, p)) return std::nullopt;
  return p;
}

// A zoned moment moved to the local date and time of day.
bool toLocal(Parts& p) {
  // The moment's seconds since 1970 in UTC, counted by the program's calendar.
  const clock::TimeOfDay utc{p.time.hour, p.time.minute - p.zoneMinutes, p.time.second, 0};
  // Taking off the offset can move the minutes out of 0..59: 10:30+01:00 gives 30 - 60 = -30,
  // meaning 09:30 UTC. The hundredths stay in `p`, as only whole seconds are converted.
  const auto moment = static_cast<std::time_t>(clock::momentHundredths({p.date, utc}) / 100);
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return false;
  p.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  p.time.hour = local.tm_hour;
  p.time.minute = local.tm_min;
  p.time.second = local.tm_sec;
  return true;
}

std::optional<std::string> format(cards::Stamp stamp, StampStyle style, bool exact) {
  const std::optional<clock::CalendarDate> d = clock::calendarDate(stamp.date);
  if (!d) return std::nullopt;
  char buf[40];
  const char* dateForm = style == StampStyle::Basic ? "%04d%02d%02d" : "%04d-%02d-%02d";
  std::snprintf(buf, sizeof buf, dateForm, d->year, d->month, d->day);
  std::string out = buf;
  // No time, or one past the last of the day, leaves the date alone, even when `exact` is set.
  if (stamp.time <= 0 || stamp.time > clock::kLastStandardTime) return out;
  const clock::TimeOfDay t = clock::timeOfDay(stamp.time);
  const char* timeForm = style == StampStyle::Basic ? "T%02d%02d%02d"
                         : style == StampStyle::Extended ? "T%02d:%02d:%02d"
                                                         : " %02d:%02d:%02d";
  std::snprintf(buf, sizeof buf, timeForm, t.hour, t.minute, t.second);
  out += buf;
  if (exact) {
    std::snprintf(buf, sizeof buf, ".%02d", t.hundredths);
    out += buf;
  }
  return out;
}

}  // namespace

std::optional<std::string> formatStamp(cards::Stamp stamp, StampStyle style) {
  return format(stamp, style, false);
}

std::optional<std::string> formatExactStamp(cards::Stamp stamp, StampStyle style) {
  return format(stamp, style, true);
}

std::optional<std::string> formatUtcStamp(cards::Stamp stamp, StampStyle style, bool exact) {
  const std::optional<clock::CalendarDate> d = clock::calendarDate(stamp.date);
  if (!d) return std::nullopt;
  // Without a time of day there is no moment to convert: the date stays the local one and gets no
  // "Z".
  if (stamp.time <= 0 || stamp.time > clock::kLastStandardTime) return format(stamp, style, false);
  const clock::TimeOfDay t = clock::timeOfDay(stamp.time);
  std::tm local{};
  local.tm_year = d->year - 1900;
  local.tm_mon = d->month - 1;
  local.tm_mday = d->day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // the zone's rule for that day
  const std::time_t moment = std::mktime(&local);
  std::tm utc{};
  if (moment == static_cast<std::time_t>(-1) || gmtime_r(&moment, &utc) == nullptr) return std::nullopt;
  // `std::tm` holds no hundredths, so they are carried over from the local time.
  const clock::TimeOfDay ut{utc.tm_hour, utc.tm_min, utc.tm_sec, t.hundredths};
  const std::int32_t date = clock::standardDate({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday});
  const std::int32_t time = clock::standardTime(ut);
  if (date <= 0 || time < 0) return std::nullopt;
  std::optional<std::string> text = format({date, time}, style, exact);
  // `format` gives only the date here. Local 01:00:00 one hour east of UTC becomes "20240115",
  // then "T000000" and "Z" are added.
  if (text && time == 0)  // midnight itself, which a stamp writes as no time
    *text += std::string(style == StampStyle::Basic ? "T000000" : style == StampStyle::Extended ? "T00:00:00" : " 00:00:00") +
             (exact ? ".00" : "");
  if (text) *text += 'Z';
  return text;
}

std::optional<cards::Stamp> parseStamp(std::string_view text) {
  std::optional<Parts> p = readParts(trimmed(text));
  if (!p) return std::nullopt;
  // A zone on a date alone is ignored, since without a time it names no moment.
  if (p->hasZone && p->hasTime && !toLocal(*p)) return std::nullopt;
  const std::int32_t date = clock::standardDate(p->date);
  if (date <= 0) return std::nullopt;
  if (!p->hasTime) return cards::Stamp{date, 0};
  std::int32_t time = clock::standardTime(p->time);
  if (time < 0) return std::nullopt;
  if (time == 0) time = 1;  // a time was given: midnight itself, not "no time"
  return cards::Stamp{date, time};
}

// Written without a zone, so the digits read back as the same stamp even after the machine's time
// zone has changed.
std::optional<std::string> uidForCreated(cards::Stamp created) {
  std::optional<std::string> text = formatExactStamp(created, StampStyle::Basic);
  if (!text) return std::nullopt;
  return std::string(kUidPrefix) + *text;
}

// A UID without the prefix gives nothing, and so does one whose rest is no stamp.
std::optional<cards::Stamp> createdFromUid(std::string_view uid) {
  uid = trimmed(uid);
  if (uid.size() < kUidPrefix.size() || !base::equalsIgnoringCase(uid.substr(0, kUidPrefix.size()), kUidPrefix))
    return std::nullopt;
  return parseStamp(uid.substr(kUidPrefix.size()));
}

}  // namespace quillet::interchange
