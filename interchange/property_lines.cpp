/*
 * Turns vCard properties into readable contents lines and such lines back into properties, with
 * one table of labels for both ways. Reading goes from labelOf through textOf and typeLabel to
 * readableLine, which gives nothing for a property with no label or no text. The way back starts
 * with propertyFromLine, which builds a trial property from the line and accepts it just when
 * readableLine gives the same line again. A change to labels, escaping or joining on one side
 * therefore affects which lines the other side takes.
 */
#include "interchange/property_lines.h"

#include "base/ascii.h"
#include "interchange/phone_labels.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

struct ExtraLabel {
  std::string_view property;
  std::string_view label;
};
// The first property of a label is the one its line writes.
constexpr ExtraLabel kExtraLabels[] = {
    {"EMAIL", "Email"},      {"ADR", "Address"},          {"URL", "Web"},
    {"BDAY", "Birthday"},    {"ANNIVERSARY", "Anniversary"}, {"NICKNAME", "Nickname"},
    {"TITLE", "Title"},      {"ROLE", "Role"},            {"IMPP", "Chat"},
    {"GENDER", "Gender"},    {"RELATED", "Related"},      {"TZ", "Time zone"},
    {"GEO", "Location"},     {"LANG", "Language"},        {"MEMBER", "Member"},
    {"X-AIM", "AIM"},        {"X-ICQ", "ICQ"},            {"X-JABBER", "Jabber"},
    {"X-SKYPE", "Skype"},    {"X-SKYPE-USERNAME", "Skype"}, {"X-MSN", "MSN"},
    {"X-YAHOO", "Yahoo"},    {"X-GOOGLE-TALK", "Google Talk"}, {"X-TWITTER", "Twitter"},
    {"X-ABRELATEDNAMES", "Related"}, {"X-ABDATE", "Date"}, {"X-ANNIVERSARY", "Anniversary"},
    {"X-SPOUSE", "Spouse"},  {"X-ASSISTANT", "Assistant"}, {"X-MANAGER", "Manager"},
};

// Standard properties that are no readable text: the file's bookkeeping,
// the card's fields, pictures, sounds and keys. Kept beside the card as
// they stand.
constexpr std::string_view kNotReadable[] = {
    "VERSION", "PRODID", "PHOTO",  "LOGO",   "SOUND", "KEY", "SORT-STRING", "CLIENTPIDMAP", "NAME",
    "PROFILE", "SOURCE", "MAILER", "LABEL",  "XML",   "KIND", "AGENT", "N", "FN", "ORG", "TEL",
    "CATEGORIES", "NOTE", "REV", "UID", "BEGIN", "END", "FBURL", "CALURI", "CALADRURI", "CLASS"};

// Values whose parts ";" separates: read joined by ", ".
constexpr std::string_view kStructured[] = {"ADR", "GENDER", "N", "ORG"};

// The table wins, then X- names and the listed bookkeeping names give nothing, and any other name
// serves as its own label. In that last case the result is a view of the argument, which has to
// outlive it.
std::optional<std::string_view> labelOf(std::string_view name) {
  for (const ExtraLabel& e : kExtraLabels)
    if (e.property == name) return e.label;
  if (name.starts_with("X-")) return std::nullopt;
  for (std::string_view p : kNotReadable)
    if (p == name) return std::nullopt;
  return name;
}

bool structured(std::string_view name) {
  for (std::string_view s : kStructured)
    if (s == name) return true;
  return false;
}

std::string blanksForBreaks(std::string text) {
  for (char& ch : text)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return text;
}

// Structured value parts joined for reading: "1 Main St, Springfield, USA".
std::string joinedParts(std::string_view value) {
  std::string out;
  for (std::string_view part : splitEscaped(value, ';')) {
    // Breaks turn into blanks before trimming, so one at either end of a part leaves nothing
    // behind.
    const std::string text(trimmed(blanksForBreaks(unescapeText(part))));
    if (text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

std::string textOf(const ContentLine& p) {
  // An unknown property's value may have parts; a single text keeps its ";".
  if (structured(p.name) || !isSingleText(p.name)) return joinedParts(p.value);
  return std::string(trimmed(blanksForBreaks(unescapeText(p.value))));
}

}  // namespace

std::string typeLabel(const ContentLine& c, const GroupLabels& labels) {
  // A group label wins over the types, even an empty one. The map is looked up by the lower-case
  // group, so whoever fills it has to store the keys that way.
  if (!c.group.empty()) {
    auto it = labels.find(base::lowerAscii(c.group));
    if (it != labels.end()) return it->second;
  }
  std::vector<std::string> types;
  for (const Parameter& p : c.parameters)
    if (p.name == "TYPE")
      for (const std::string& v : p.values)  // TYPE="cell,voice" is two types
        for (std::string_view t : splitEscaped(v, ',')) types.emplace_back(t);
  return labelFromTypes(types);
}

bool hasReadableLine(std::string_view name) { return labelOf(name).has_value(); }

bool isSingleText(std::string_view name) {
  constexpr std::string_view kSingle[] = {"FN",   "NOTE", "TITLE", "ROLE", "EMAIL",    "URL", "BDAY",
                                          "ANNIVERSARY", "IMPP", "TZ", "GEO", "LANG", "MEMBER", "RELATED",
                                          "UID",  "NICKNAME", "SOURCE", "PRODID", "KIND"};
  for (std::string_view s : kSingle)
    if (s == name) return true;
  // X-AIM has a table label and counts as one text; an X- name outside the table does not, and its
  // semicolons separate parts.
  return name.starts_with("X-") && hasReadableLine(name);
}

std::optional<std::string> readableLine(const ContentLine& p, const GroupLabels& labels) {
  const std::optional<std::string_view> label = labelOf(p.name);
  if (!label) return std::nullopt;
  const std::string text = textOf(p);
  // An empty value gives no line rather than a label with nothing behind it.
  if (text.empty()) return std::nullopt;
  std::string line(*label);
  const std::string type = blanksForBreaks(typeLabel(p, labels));
  if (!trimmed(type).empty()) line += " (" + std::string(trimmed(type)) + ")";
  return line + ": " + text;
}

std::string LineProperty::value(Semicolon semicolon) const {
  // The whole text goes into the third of seven parts, the street, with its own semicolons escaped
  // so that it stays one part; reading skips the empty ones.
  if (name == "ADR") return ";;" + escapeText(text) + ";;;;";
  return escapeText(text, isSingleText(name) ? semicolon : Semicolon::Escaped);
}

// ownLabel takes precedence over types. A name outside the table comes back bare, without its
// type.
std::string LineProperty::label() const {
  std::string type = ownLabel;
  if (type.empty()) type = labelFromTypes(types);
  for (const ExtraLabel& e : kExtraLabels)
    if (e.property == name) return type.empty() ? std::string(e.label) : std::string(e.label) + " (" + type + ")";
  return name;
}

std::string_view lineLabel(std::string_view line) {
  const std::size_t colon = line.find(": ");
  return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

std::optional<LineProperty> propertyFromLine(std::string_view line) {
  const std::string_view label = lineLabel(line);
  if (label.empty()) return std::nullopt;
  std::string_view word = label, type;
  if (const std::size_t open = label.find(" ("); open != std::string_view::npos && label.ends_with(')')) {
    word = label.substr(0, open);
    // For "Email (Home)" open is 5 and the size 12, so the type is the 4 characters from 7.
    type = label.substr(open + 2, label.size() - open - 3);
  }
  LineProperty out;
  for (const ExtraLabel& e : kExtraLabels)
    if (e.label == word) {
      out.name = std::string(e.property);
      break;
    }
  if (out.name.empty() || type.find_first_of("()") != std::string_view::npos) return std::nullopt;
  // Words of the phone table become types, so "Mobile" gives cell, while a label such as "Office"
  // is kept as ownLabel.
  if (std::optional<std::vector<std::string>> types = typesFromLabel(type))
    out.types = std::move(*types);
  else
    out.ownLabel = std::string(type);
  out.text = std::string(line.substr(label.size() + 2));
  // Only a line that reads back as itself.
  ContentLine p;
  p.name = out.name;
  p.value = out.value(Semicolon::Escaped);
  GroupLabels labels;
  if (!out.ownLabel.empty()) {
    p.group = "item";
    labels["item"] = labelFromAppleLabel(out.ownLabel);
  } else if (!out.types.empty()) {
    p.parameters.push_back({"TYPE", out.types});
  }
  // "Email (): x" fails here, as it reads back without the parentheses, and so does a text with a
  // trailing blank, which reading trims.
  if (readableLine(p, labels) != std::optional<std::string>(std::string(line))) return std::nullopt;
  return out;
}

}  // namespace quillet::interchange
