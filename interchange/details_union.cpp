/*
 * Builds one card's details by copying the kept card and folding the others in one after another.
 * Each incoming property line is parsed for its name, renamed if its place is taken, and appended
 * unless the same line is there. Because checks run against the growing result, the order of the
 * others matters.
 */
#include "interchange/details_union.h"

#include <algorithm>
#include <optional>
#include <string>

#include "interchange/content_line.h"

namespace quillet::interchange {

namespace {

bool isSingle(std::string_view name) {
  return std::find(std::begin(kSingleProperties), std::end(kSingleProperties), name) != std::end(kSingleProperties);
}

bool contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The upper-case name of a property line, "" when it is none.
std::string nameOf(const std::string& property) {
  // A line that does not parse gets the name "", which is no single property, so the union copies
  // it unchanged.
  const std::optional<ContentLine> line = parseContentLine({0, property});
  return line ? line->name : std::string();
}

bool hasProperty(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [name](const std::string& l) { return nameOf(l) == name; });
}

// "item1.BDAY;VALUE=date:1980" -> "item1.X-QUILLET-MERGED-BDAY;VALUE=date:1980".
std::string renamedAsMerged(const std::string& property) {
  // The dot is sought only up to the first ; or :, so one inside a value is not taken for a group
  // prefix. In "item1.BDAY;VALUE=date:1980" the dot is at 5 and the name starts at 6.
  const std::size_t nameStart = [&] {
    const std::size_t end = property.find_first_of(";:");
    const std::size_t dot = property.rfind('.', end);
    return dot == std::string::npos ? 0 : dot + 1;
  }();
  return property.substr(0, nameStart) + std::string(kMergedPrefix) + property.substr(nameStart);
}

}  // namespace

cards::CardDetails detailsUnion(const cards::CardDetails& kept, std::span<const cards::CardDetails> others) {
  cards::CardDetails out = kept;
  out.tombstone = false;
  for (const cards::CardDetails& other : others) {
    for (const std::string& p : other.properties) {
      const std::string name = nameOf(p);
      // Looks in the result, not in `kept`: if the kept card has no BDAY, the first other card's
      // goes in as BDAY and the next one's is renamed.
      const bool displaced = name == "N" || name == "FN" || (isSingle(name) && hasProperty(out.properties, name));
      const std::string line = displaced ? renamedAsMerged(p) : p;
      if (!contains(out.properties, line)) out.properties.push_back(line);
    }
    if (other.uid.empty() || other.uid == out.uid) continue;
    // The adopted UID then counts as the card's own, so later cards are compared with it.
    if (out.uid.empty()) {
      out.uid = other.uid;
      continue;
    }
    const std::string merged = std::string(kMergedPrefix) + "UID:" + escapeText(other.uid);
    if (!contains(out.properties, merged)) out.properties.push_back(merged);
  }
  return out;
}

}  // namespace quillet::interchange
