// vCard entries as the sets of normalised properties any reader would see,
// for tests that compare what went in with what came out.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cards/records.h"
#include "interchange/content_line.h"

namespace quillet::interchange::testing {

// Normalises one property: names and parameter names in upper case, types
// in lower case and sorted, 2.1's quoted-printable and character set undone,
// inline data as a data: URI, the preferred mark as PREF=1, value types and
// escapes that change nothing left out. Written from the formats, not from
// the code under test.
std::string normalised(const ContentLine& read);

struct Entry {
  std::multiset<std::string> properties;
  std::optional<cards::Stamp> rev;
};

// Each entry's properties, leaving out the file's own bookkeeping and the
// stamps, which are compared as the moments they name.
std::vector<Entry> entriesOf(std::string_view text);

// One property a line, for failure messages.
std::string shown(const std::multiset<std::string>& s);

// What is in `a` and not in `b`.
std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b);

}  // namespace quillet::interchange::testing
