// The readable contents lines of vCard properties ("Email (Home):
// anna@example.org"), and the property a readable line writes back.
//
// Both ways follow one table of labels, so a line written as a property
// reads back as the same line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/content_line.h"

namespace quillet::interchange {

// Apple-style group labels of one entry: the group in lower case, and the
// label its X-ABLabel reads as.
using GroupLabels = std::map<std::string, std::string>;

// The label of a property's types: its group's X-ABLabel, or its TYPE
// values read as phone labels are ("Home", "Work Fax").
std::string typeLabel(const ContentLine& property, const GroupLabels& labels);

// The contents line of a property whose value (`property.value`, escaped,
// quoted-printable and character set undone) the card shows as a line:
// "Label (Type): text". Nothing for a property without one (a field's own,
// bookkeeping, pictures, unknown extensions) or with an empty value.
std::optional<std::string> readableLine(const ContentLine& property, const GroupLabels& labels);

// True for the properties that have a readable line.
bool hasReadableLine(std::string_view name);

// A single text value: one text, where ";" separates nothing.
bool isSingleText(std::string_view name);

// What a readable line writes: the property's name, its TYPE values, or a
// label of the user's own for an X-ABLabel, and the text.
struct LineProperty {
  std::string name;
  std::vector<std::string> types;
  std::string ownLabel;  // when not empty: no types, the label goes to a group's X-ABLabel
  std::string text;
  // The property's value, escaped for the version (`semicolon`): an
  // address's text as its street, any other the whole value.
  std::string value(Semicolon semicolon) const;
  // The line and its label's "Label (Type)" part.
  std::string label() const;
};

// The property a contents line writes: a line of the table's labels that
// reads back as the same line. Nothing for any other line.
std::optional<LineProperty> propertyFromLine(std::string_view line);

// The part before ": " of a readable line: "Email (Home)".
std::string_view lineLabel(std::string_view line);

}  // namespace quillet::interchange
