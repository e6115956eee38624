/*
 * Turns vCard text into entries that tests can compare as sets, so that two spellings of the same
 * data come out equal. The text is unfolded, each line parsed and reduced to one string, and the
 * string put into the multiset of the entry that the last BEGIN opened. The strings look like
 * ".TEL;cell:+1 555-0101|": group, name, parameters, value. A difference of two such sets then
 * tells what a conversion lost or added.
 */
#include "tests/interchange/support/normalised_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "base/ascii.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"

namespace quillet::interchange::testing {

namespace {

// Values of one text, where ";" separates nothing.
const std::set<std::string> kSingleText = {"FN", "NOTE", "TITLE", "ROLE", "EMAIL", "URL", "NICKNAME", "BDAY",
                                           "ANNIVERSARY", "UID", "X-PHONETIC-FIRST-NAME", "X-PHONETIC-LAST-NAME"};

}  // namespace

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
        // Only marks the value as inline data. The photo's TYPE may come after ENCODING, so the
        // real prefix and data are put together after the loop.
        value = "data:" + media + ";base64,";
      } else {
        // The map sorts by parameter name, so the order of the parameters on the line makes no
        // difference.
        others[p.name] += lower + ",";
      }
    }
  // A data: URI that already carries its data does not end in ";base64," and stays as it is.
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
    // Split before unescaping, so that an escaped ";" stays inside its part. Empty parts keep
    // their "|", so a part that moves to another position shows as a difference.
    for (std::string_view part : splitEscaped(value, ';')) text += unescapeText(part) + "|";
  }
  std::erase(text, '\r');
  std::string out = base::lowerAscii(c.group) + "." + c.name;
  for (const std::string& t : types) out += ";" + t;
  if (pref) out += ";PREF";
  for (const auto& [name, values] : others) out += ";" + name + "=" + values;
  return out + ":" + text;
}

std::vector<Entry> entriesOf(std::string_view text) {
  std::vector<LogicalLine> lines;
  EXPECT_FALSE(unfoldLines(text, lines));
  std::vector<Entry> out;
  for (const LogicalLine& l : lines) {
    std::optional<ContentLine> c = parseContentLine(l);
    if (!c) continue;  // the 2.1 base64 lines that follow a PHOTO unindented
    // Later lines go to out.back(), so the text has to start with a BEGIN line.
    if (c->name == "BEGIN") out.emplace_back();
    if (c->name == "BEGIN" || c->name == "END" || c->name == "VERSION" || c->name == "PRODID" ||
        c->name.starts_with("X-QUILLET-"))
      continue;
    if (c->name == "REV") {
      out.back().rev = parseStamp(c->value);
      continue;
    }
    if (c->name == "CATEGORIES") {
      // A set: one category in several properties is the same as in one.
      for (std::string_view part : splitEscaped(c->value, ',')) {
        ContentLine one = *c;
        one.value = part;
        out.back().properties.insert(normalised(one));
      }
      continue;
    }
    out.back().properties.insert(normalised(*c));
  }
  return out;
}

std::string shown(const std::multiset<std::string>& s) {
  std::string out;
  for (const std::string& p : s) out += "  " + p + "\n";
  return out;
}

std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::multiset<std::string> out;
  // Counts matter: a property twice in `a` and once in `b` is left once.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.begin()));
  return out;
}

}  // namespace quillet::interchange::testing
