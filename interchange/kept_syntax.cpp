/*
 * Rewrites a kept property for the vCard version being written, working on its own by-value
 * argument. inVersion runs toV40 or toV30 first, for inline data, the preferred mark and TEL
 * links, and then adjusts the semicolons of single text values. PHOTO and the other data
 * properties are outside that last step, so the semicolons of a data URI are not escaped.
 */
#include "interchange/kept_syntax.h"

#include "base/ascii.h"
#include "interchange/property_lines.h"

namespace quillet::interchange {

namespace {

bool isData(std::string_view name) {
  return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

std::string_view mediaKind(std::string_view name) {
  return name == "SOUND" ? "audio" : name == "KEY" ? "application" : "image";
}

void removeValue(ContentLine& c, std::string_view name, std::string_view value) {
  for (Parameter& p : c.parameters)
    if (p.name == name)
      std::erase_if(p.values, [&](const std::string& v) { return base::equalsIgnoringCase(v, value); });
  // A parameter left without values goes altogether, so removing pref from TYPE=pref leaves no
  // bare TYPE behind.
  std::erase_if(c.parameters, [](const Parameter& p) { return p.values.empty(); });
}

void removeParameter(ContentLine& c, std::string_view name) {
  std::erase_if(c.parameters, [&](const Parameter& p) { return p.name == name; });
}

void addType(ContentLine& c, std::string type) {
  for (Parameter& p : c.parameters)
    if (p.name == "TYPE") {
      p.values.push_back(std::move(type));
      return;
    }
  c.parameters.push_back({"TYPE", {std::move(type)}});
}

bool encodedBase64(const ContentLine& c) { return c.hasValue("ENCODING", "b") || c.hasValue("ENCODING", "BASE64"); }

std::string withoutBlanks(std::string_view v) {
  std::string out;
  for (char ch : v)
    if (ch != ' ' && ch != '\t') out += ch;
  return out;
}

void toV40(ContentLine& c) {
  if (isData(c.name) && encodedBase64(c)) {
    // The TYPE that names the data's format ("JPEG") becomes its media type.
    std::string subtype;
    for (Parameter& p : c.parameters)
      if (p.name == "TYPE" && !p.values.empty() && subtype.empty()) {
        subtype = base::lowerAscii(p.values[0]);
        p.values.erase(p.values.begin());
      }
    std::erase_if(c.parameters, [](const Parameter& p) { return p.values.empty(); });
    removeParameter(c, "ENCODING");
    removeParameter(c, "VALUE");
    // JPEG on a PHOTO gives image/jpeg, a type that already holds a slash is used as it is, and no
    // type at all gives the general octet-stream.
    const std::string media = subtype.empty() ? "application/octet-stream"
                              : subtype.find('/') != std::string::npos ? subtype
                                                                       : std::string(mediaKind(c.name)) + "/" + subtype;
    c.value = "data:" + media + ";base64," + withoutBlanks(c.value);
  }
  if (c.hasValue("TYPE", "pref")) {
    removeValue(c, "TYPE", "pref");
    // A level already given is kept.
    if (!c.parameter("PREF")) c.parameters.push_back({"PREF", {"1"}});
  }
}

void toV30(ContentLine& c) {
  if (isData(c.name) && c.value.starts_with("data:")) {
    const std::size_t comma = c.value.find(',');
    // For data:image/jpeg;base64,AAAA the comma is at 22, so head is the 17 characters
    // image/jpeg;base64 and media the first 10 of them.
    const std::string_view head = std::string_view(c.value).substr(5, comma == std::string::npos ? 0 : comma - 5);
    if (comma != std::string::npos && head.ends_with(";base64")) {
      const std::string_view media = head.substr(0, head.size() - 7);
      const std::size_t slash = media.find('/');
      removeParameter(c, "VALUE");
      removeParameter(c, "MEDIATYPE");
      c.parameters.push_back({"ENCODING", {"b"}});
      if (slash != std::string_view::npos) addType(c, base::upperAscii(media.substr(slash + 1)));
      // This comes last because head and media are views into the value being shortened.
      c.value.erase(0, comma + 1);
    }
  } else if (isData(c.name) && encodedBase64(c)) {
    removeParameter(c, "ENCODING");
    c.parameters.push_back({"ENCODING", {"b"}});
  } else if (isData(c.name) && !c.parameter("VALUE") && c.value.find("://") != std::string::npos) {
    c.parameters.push_back({"VALUE", {"uri"}});
  }
  // Any PREF level becomes the plain pref type, so its number is lost. The pointer is of no use
  // after removeParameter, which erases from the same list.
  if (const Parameter* pref = c.parameter("PREF")) {
    (void)pref;
    removeParameter(c, "PREF");
    if (!c.hasValue("TYPE", "pref")) addType(c, "pref");
  }
  if (c.name == "TEL" && c.hasValue("VALUE", "uri")) {
    removeParameter(c, "VALUE");
    if (c.value.starts_with("tel:")) c.value.erase(0, 4);
  }
}

}  // namespace

std::string singleTextFor(std::string_view value, VCardVersion version) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // An escape is taken as a pair, so after two backslashes a semicolon is still seen as bare and
    // gets its own backslash for 3.0. A lone backslash at the end is copied.
    if (value[i] == '\\' && i + 1 < value.size()) {
      if (value[i + 1] == ';' && version == VCardVersion::V40) {
        out += ';';
      } else {
        out += value[i];
        out += value[i + 1];
      }
      ++i;
    } else if (value[i] == ';' && version == VCardVersion::V30) {
      out += "\\;";
    } else {
      out += value[i];
    }
  }
  return out;
}

ContentLine inVersion(ContentLine c, VCardVersion version) {
  version == VCardVersion::V40 ? toV40(c) : toV30(c);
  if (isSingleText(c.name)) c.value = singleTextFor(c.value, version);
  return c;
}

}  // namespace quillet::interchange
