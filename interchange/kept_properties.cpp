/*
 * Parses a card's kept lines into properties and turns them into the text a card shows. The
 * constructor gathers the group labels along with the properties, and phone and shownLine look
 * them up later, so a label line may follow the property it names. Indexes count parsed
 * properties, not input lines, since lines that don't parse are dropped. The free functions build
 * the lines to keep, with or without the hidden mark, and pick parts out of structured values.
 */
#include "interchange/kept_properties.h"

#include "base/ascii.h"
#include "interchange/phone_labels.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

std::string oneLineText(std::string_view escaped) {
  std::string text(trimmed(unescapeText(escaped)));
  for (char& ch : text)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return text;
}

}  // namespace

KeptProperties::KeptProperties(const std::vector<std::string>& lines) {
  for (const std::string& text : lines) {
    std::optional<ContentLine> c = parseContentLine({0, text});
    if (!c) continue;  // not a property: nothing to write back
    if (c->name == "X-ABLABEL") labels_[base::lowerAscii(c->group)] = labelFromAppleLabel(unescapeText(c->value));
    // Worked out before the line is moved into the list, since c can't be relied on after that.
    const bool hidden = isHidden(*c);
    properties_.push_back({std::move(*c), hidden});
  }
}

Phone KeptProperties::phone(std::size_t i) const {
  const ContentLine& c = properties_[i].line;
  std::string number = oneLineText(c.value);
  // A value of tel:555-0100 marked VALUE=uri becomes 555-0100; without that mark the prefix stays.
  if (c.hasValue("VALUE", "uri") && number.starts_with("tel:")) number = trimmed(number.substr(4));
  std::string label = typeLabel(c, labels_);
  for (char& ch : label)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return {std::string(trimmed(label)), number};
}

std::string KeptProperties::phoneLine(std::size_t i) const { return interchange::phoneLine(phone(i)); }

std::optional<std::string> KeptProperties::shownLine(std::size_t i) const {
  const ContentLine& c = properties_[i].line;
  if (c.name == "FN") return "Name: " + oneLineText(c.value);
  if (c.name == "ORG") {
    // Part 0 is the company, so Acme;Sales;East gives "Department: Sales, East" and Acme alone
    // gives no line.
    const std::string more = partsFrom(c.value, 1);
    if (more.empty()) return std::nullopt;
    return "Department: " + more;
  }
  if (c.name == "TEL") {
    const Phone p = phone(i);
    return (p.label.empty() ? "Phone" : "Phone (" + p.label + ")") + ": " + p.number;
  }
  return readableLine(c, labels_);
}

bool isHidden(const ContentLine& c) { return c.parameter(kHiddenParameter) != nullptr; }

std::string hiddenLine(const ContentLine& line) {
  ContentLine c = line;
  if (!isHidden(c)) c.parameters.push_back({std::string(kHiddenParameter), {"1"}});
  return contentLineText(c);
}

std::string keptLine(const ContentLine& read, std::string_view decodedValue) {
  ContentLine c = read;
  c.value.clear();
  // Quoted-printable may hold line breaks: escaped, as a text's are in 3.0 and 4.0.
  for (std::size_t i = 0; i < decodedValue.size(); ++i) {
    const char ch = decodedValue[i];
    if (ch != '\r' && ch != '\n') {
      c.value += ch;
      continue;
    }
    // A CR LF pair counts as one break, so the LF is skipped and one escape is written for both.
    if (ch == '\r' && i + 1 < decodedValue.size() && decodedValue[i + 1] == '\n') ++i;
    c.value += "\\n";
  }
  // The value is decoded now: its character set and encoding go, and so
  // does any other mention of quoted-printable, which would make a reader
  // take the line's folds for soft breaks.
  std::erase_if(c.parameters, [](const Parameter& p) {
    if (p.name == "CHARSET" || base::lowerAscii(p.name).find("quoted-printable") != std::string::npos) return true;
    for (const std::string& v : p.values)
      if (base::lowerAscii(v).find("quoted-printable") != std::string::npos) return true;
    return false;
  });
  return contentLineText(c);
}

std::string valuePart(std::string_view value, std::size_t index) {
  // Splitting comes before unescaping, so an escaped semicolon stays inside its part; an index
  // past the end gives an empty string.
  const std::vector<std::string_view> parts = splitEscaped(value, ';');
  return index < parts.size() ? oneLineText(parts[index]) : std::string();
}

std::string partsFrom(std::string_view value, std::size_t index) {
  const std::vector<std::string_view> parts = splitEscaped(value, ';');
  std::string out;
  for (std::size_t i = index; i < parts.size(); ++i) {
    const std::string text = oneLineText(parts[i]);
    // Empty parts are skipped so that no separator is left dangling: from index 0, a;;b gives "a,
    // b".
    if (text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

}  // namespace quillet::interchange
