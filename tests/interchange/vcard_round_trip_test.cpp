// Address books in the shapes of Google's, Apple's, Thunderbird's and
// Android's exports, through a card and its details and out again: every
// property comes back, compared as sets of normalised properties, apart
// from what the user changed on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/ascii.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"
#include "interchange/vcard_reader.h"
#include "interchange/vcard_writer.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::fixture;

// Values of one text, where ";" separates nothing.
const std::set<std::string> kSingleText = {"FN", "NOTE", "TITLE", "ROLE", "EMAIL", "URL", "NICKNAME", "BDAY",
                                           "ANNIVERSARY", "UID", "X-PHONETIC-FIRST-NAME", "X-PHONETIC-LAST-NAME"};

// Normalises one property the way any reader would see it: names and
// parameter names in upper case, types in lower case and sorted, 2.1's
// quoted-printable and character set undone, inline data as a data: URI,
// the preferred mark as PREF=1, value types and escapes that change nothing
// left out. Written from the formats, not from the code under test.
std::string normalised(const ContentLine& read) {
  ContentLine c = read;
  std::string value = c.value;
  if (c.hasValue("ENCODING", "QUOTED-PRINTABLE")) value = decodeQuotedPrintable(value);
  std::set<std::string> types;
  std::map<std::string, std::string> others;
  bool pref = false;
  std::string media;
  for (const Parameter& p : c.parameters)
    for (const std::string& v : p.values) {
      const std::string lower = base::lowerAscii(v);
      if (p.name == "TYPE") {
        if (lower == "pref") pref = true;
        else if (c.name == "PHOTO") media = "image/" + lower;
        else if (lower != "internet" && lower != "voice") types.insert(lower);
      } else if (p.name == "PREF") {
        pref = true;
      } else if (p.name == "CHARSET" || p.name == "VALUE" || p.name == "X-QUILLET-HIDDEN" ||
                 (p.name == "ENCODING" && lower == "quoted-printable")) {
      } else if (p.name == "ENCODING") {
        value = "data:" + media + ";base64,";
      } else {
        others[p.name] += lower + ",";
      }
    }
  if (value.starts_with("data:") && value.ends_with(";base64,")) {
    std::string data = read.value;
    std::erase_if(data, [](char ch) { return ch == ' '; });
    value = "data:" + media + ";base64," + data;
  }
  if (c.name == "TEL" && value.starts_with("tel:")) value.erase(0, 4);
  std::string text;
  if (kSingleText.contains(c.name)) {
    text = unescapeText(value);
  } else {
    for (std::string_view part : splitEscaped(value, ';')) text += unescapeText(part) + "|";
  }
  std::erase(text, '\r');
  std::string out = base::lowerAscii(c.group) + "." + c.name;
  for (const std::string& t : types) out += ";" + t;
  if (pref) out += ";PREF";
  for (const auto& [name, values] : others) out += ";" + name + "=" + values;
  return out + ":" + text;
}

struct Entry {
  std::multiset<std::string> properties;
  std::optional<cards::Stamp> rev;
};

// Each entry's properties, leaving out the file's own bookkeeping and the
// stamps, which are compared as the moments they name.
std::vector<Entry> entriesOf(std::string_view text) {
  std::vector<LogicalLine> lines;
  EXPECT_FALSE(unfoldLines(text, lines));
  std::vector<Entry> out;
  for (const LogicalLine& l : lines) {
    std::optional<ContentLine> c = parseContentLine(l);
    if (!c) continue;  // the 2.1 base64 lines that follow a PHOTO unindented
    if (c->name == "BEGIN") out.emplace_back();
    if (c->name == "BEGIN" || c->name == "END" || c->name == "VERSION" || c->name == "PRODID" ||
        c->name.starts_with("X-QUILLET-"))
      continue;
    if (c->name == "REV") {
      out.back().rev = parseStamp(c->value);
      continue;
    }
    out.back().properties.insert(normalised(*c));
  }
  return out;
}

// The file read, each contact made a card with its details, and each card
// written back: what an import and an export through a card file do.
std::string throughCards(std::string_view text, VCardVersion version,
                         const std::function<void(cards::CardRecord&)>& edit = {}) {
  const ReadResult read = readVCards(text);
  EXPECT_FALSE(read.error);
  for (const Problem& p : read.passedOver) ADD_FAILURE() << "line " << p.line << ": " << p.text;
  std::string out;
  for (const Contact& c : read.contacts) {
    MappedCard m = cardFromContact(c);
    EXPECT_TRUE(m.cut.empty()) << c.formattedName << " " << m.cut.size();
    m.record.setCreated({81819, 4320001});
    m.record.setChanged(c.changed.value_or(cards::Stamp{81819, 4320001}));
    if (edit) edit(m.record);
    appendVCard(out, contactFromCard(m.record, m.details), version);
  }
  return out;
}

std::string shown(const std::multiset<std::string>& s) {
  std::string out;
  for (const std::string& p : s) out += "  " + p + "\n";
  return out;
}

// What is in `a` and not in `b`.
std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::multiset<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.begin()));
  return out;
}

TEST(VCardRoundTrip, EverySourceGivesEveryPropertyBackInBothVersions) {
  for (const char* name : {"rich/google.vcf", "rich/apple.vcf", "rich/thunderbird.vcf", "rich/android.vcf"}) {
    const std::string text = fixture(name);
    const std::vector<Entry> before = entriesOf(text);
    for (VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
      const std::string exported = throughCards(text, version);
      const std::vector<Entry> after = entriesOf(exported);
      ASSERT_EQ(after.size(), before.size()) << name;
      for (std::size_t i = 0; i < before.size(); ++i) {
        // An organisation's card may gain the N every vCard has and the mark
        // that lists it by company, a card without a UID its UID; nothing else.
        std::multiset<std::string> added = minus(after[i].properties, before[i].properties);
        const bool hadUid = std::any_of(before[i].properties.begin(), before[i].properties.end(),
                                        [](const std::string& p) { return p.starts_with(".UID:"); });
        std::erase_if(added, [&](const std::string& p) {
          return p.starts_with(".N:") || p.starts_with(".KIND:org") || p.starts_with(".X-ABSHOWAS:COMPANY") ||
                 (!hadUid && p.starts_with(".UID:"));
        });
        const std::multiset<std::string> lost = minus(before[i].properties, after[i].properties);
        EXPECT_TRUE(lost.empty() && added.empty())
            << name << " entry " << i << (version == VCardVersion::V40 ? " as 4.0" : " as 3.0") << "\nlost:\n"
            << shown(lost) << "added:\n" << shown(added) << "exported:\n" << exported;
        if (before[i].rev) EXPECT_EQ(after[i].rev, before[i].rev) << name << " entry " << i;
      }
    }
  }
}

}  // namespace
}  // namespace quillet::interchange
