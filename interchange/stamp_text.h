// Created and changed stamps as text: the vCard timestamp forms, the UID
// that names a card's created stamp, and the CSV columns.
//
// Stamps are local date and time with hundredths of a second. A stamp read
// with a zone ("Z", "+01:00") is that moment in local time; one without a
// zone is taken as local. vCard stamps are written in UTC. Time 0 (no time) is written as a date alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cards/records.h"

namespace quillet::interchange {

enum class StampStyle {
  Basic,     // 20240115T103000       (vCard 4.0)
  Extended,  // 2024-01-15T10:30:00   (vCard 3.0)
  Spaced,    // 2024-01-15 10:30:00   (CSV)
};

// The stamp as text, whole seconds, or nothing when its date is no real date.
std::optional<std::string> formatStamp(cards::Stamp stamp, StampStyle style);

// The same with the hundredths: "20240115T103000.25". Exact: reads back to
// the same stamp.
std::optional<std::string> formatExactStamp(cards::Stamp stamp, StampStyle style);

// The moment a local stamp names, in UTC with "Z": "20240115T093000Z", or
// with the hundredths "20240115T093000.25Z". A stamp without a time is
// its date alone.
std::optional<std::string> formatUtcStamp(cards::Stamp stamp, StampStyle style, bool exact = false);

// Reads any of the forms above, basic or extended, with or without a time,
// fraction and zone. Nothing when the text is no date and time in 1801..2099.
std::optional<cards::Stamp> parseStamp(std::string_view text);

// The UID written for a card: "quillet:created:" and the exact created stamp.
std::optional<std::string> uidForCreated(cards::Stamp created);
// The created stamp a UID names, when it is one of ours.
std::optional<cards::Stamp> createdFromUid(std::string_view uid);

}  // namespace quillet::interchange
