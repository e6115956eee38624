#include "interchange/vcard_reader.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "interchange/content_line.h"
#include "interchange/phone_labels.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

// Properties that hold nothing for a reader of the card: the file's own
// bookkeeping and pictures, sounds and keys.
constexpr std::string_view kPassedOver[] = {
    "VERSION", "PRODID", "PHOTO", "LOGO", "SOUND", "KEY",  "SORT-STRING", "CLIENTPIDMAP",
    "NAME",    "PROFILE", "SOURCE", "MAILER", "LABEL", "XML", "KIND", "AGENT"};

// Readable labels of the properties that go into the contents. Extensions
// ("X-") not listed here are application bookkeeping and passed over.
struct ExtraLabel {
  std::string_view property;
  std::string_view label;
};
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

enum class Version { V21, V30, V40 };

struct Entry {
  int line = 0;
  std::vector<ContentLine> properties;
  std::optional<Problem> broken;
  std::size_t bytes = 0;  // of its lines
};

bool isValue(std::string_view line, std::string_view name, std::string_view value) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos && base::equalsIgnoringCase(trimmed(line.substr(0, colon)), name) &&
         base::equalsIgnoringCase(trimmed(line.substr(colon + 1)), value);
}

Version versionOf(const Entry& e) {
  for (const ContentLine& c : e.properties) {
    if (c.name != "VERSION") continue;
    const std::string_view v = trimmed(c.value);
    if (v == "2.1") return Version::V21;
    if (v == "4.0") return Version::V40;
  }
  return Version::V30;
}

// The property's text: quoted-printable and character set undone, UTF-8
// checked. Nothing (and `problem` set) when it cannot be read.
std::optional<std::string> decodedValue(const ContentLine& c, Version version,
                                        std::optional<Problem>& problem) {
  std::string value = c.hasValue("ENCODING", "QUOTED-PRINTABLE") ? decodeQuotedPrintable(c.value)
                                                                 : c.value;
  const Parameter* charset = c.parameter("CHARSET");
  const std::string set = charset && !charset->values.empty() ? base::lowerAscii(charset->values[0]) : "";
  if (set == "iso-8859-1" || set == "windows-1252" || set == "latin1" || set == "cp1252")
    return windows1252ToUtf8(value);
  if (!set.empty() && set != "utf-8" && set != "us-ascii") {
    problem = Problem{c.line, "character set " + charset->values[0] + " is not supported"};
    return std::nullopt;
  }
  if (std::optional<std::size_t> bad = base::invalidUtf8At(value)) {
    // vCard 2.1 has no fixed character set; old programs wrote the Windows one.
    if (version == Version::V21 && set.empty()) return windows1252ToUtf8(value);
    problem = Problem{c.line, "text is not UTF-8"};
    return std::nullopt;
  }
  return value;
}

// Parameter values are UTF-8 too; vCard 2.1 ones may be in the Windows set.
bool readableParameters(ContentLine& c, Version version, std::optional<Problem>& problem) {
  for (Parameter& p : c.parameters)
    for (std::string& v : p.values) {
      if (!base::invalidUtf8At(v)) continue;
      if (version != Version::V21) {
        problem = Problem{c.line, "text is not UTF-8"};
        return false;
      }
      v = windows1252ToUtf8(v);
    }
  return true;
}

bool binary(const ContentLine& c) {
  return c.hasValue("ENCODING", "BASE64") || c.hasValue("ENCODING", "B") ||
         (c.hasValue("VALUE", "uri") && c.value.starts_with("data:"));
}

// Structured value parts joined for reading: "1 Main St, Springfield, USA".
std::string joinedParts(std::string_view value) {
  std::string out;
  for (std::string_view part : splitEscaped(value, ';')) {
    std::string text(trimmed(unescapeText(part)));
    for (char& ch : text)
      if (ch == '\n' || ch == '\r') ch = ' ';
    if (text.empty()) continue;
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

std::string typeLabel(const ContentLine& c, const std::map<std::string, std::string>& groupLabels) {
  if (!c.group.empty()) {
    auto it = groupLabels.find(base::lowerAscii(c.group));
    if (it != groupLabels.end()) return it->second;
  }
  std::vector<std::string> types;
  for (const Parameter& p : c.parameters)
    if (p.name == "TYPE")
      for (const std::string& v : p.values)  // TYPE="cell,voice" is two types
        for (std::string_view t : splitEscaped(v, ',')) types.emplace_back(t);
  return labelFromTypes(types);
}

std::optional<std::string_view> extraLabel(std::string_view name) {
  for (const ExtraLabel& e : kExtraLabels)
    if (e.property == name) return e.label;
  if (name.starts_with("X-")) return std::nullopt;
  for (std::string_view p : kPassedOver)
    if (p == name) return std::nullopt;
  return name;
}

// Groups every contact of an address book is in, not categories of the user.
bool isSystemGroup(const std::string& category) {
  return category == "myContacts" || category == "starred";
}

class EntryReader {
 public:
  EntryReader(const Entry& e, Contact& out) : e_(e), c_(out), version_(versionOf(e)) {
    c_.line = e.line;
  }

  std::optional<Problem> read() {
    std::vector<std::pair<ContentLine, std::string>> decoded;
    for (const ContentLine& p : e_.properties) {
      if (binary(p)) continue;
      std::optional<Problem> problem;
      ContentLine line = p;
      if (!readableParameters(line, version_, problem)) return problem;
      std::optional<std::string> value = decodedValue(line, version_, problem);
      if (!value) return problem;
      if (p.name == "X-ABLABEL")
        groupLabels_[base::lowerAscii(p.group)] = labelFromAppleLabel(unescapeText(*value));
      else
        decoded.emplace_back(std::move(line), std::move(*value));
    }
    for (const auto& [line, value] : decoded) take(line, value);
    // A card of ours keeps a category of the user's that has such a name.
    if (!c_.created) std::erase_if(c_.categories, isSystemGroup);
    if (exactChanged_ && c_.changed && formatStamp(*exactChanged_, StampStyle::Basic) ==
                                           formatStamp(*c_.changed, StampStyle::Basic))
      c_.changed = exactChanged_;  // REV was not rewritten by another program
    return std::nullopt;
  }

 private:
  void take(const ContentLine& p, const std::string& value) {
    const std::string& n = p.name;
    if (n == "N") {
      std::vector<std::string_view> parts = splitEscaped(value, ';');
      c_.lastName = trimmed(unescapeText(parts[0]));
      if (parts.size() > 1) c_.firstName = trimmed(unescapeText(parts[1]));
    } else if (n == "FN") {
      c_.formattedName = trimmed(unescapeText(value));
    } else if (n == "ORG") {
      std::vector<std::string_view> parts = splitEscaped(value, ';');
      c_.company = trimmed(unescapeText(parts[0]));
      if (parts.size() > 1) addExtra("Department", "", joinedParts(value.substr(parts[0].size() + 1)));
    } else if (n == "TEL") {
      std::string number(trimmed(unescapeText(value)));
      if (p.hasValue("VALUE", "uri") && number.starts_with("tel:")) number.erase(0, 4);
      if (!number.empty()) c_.phones.push_back({typeLabel(p, groupLabels_), number});
    } else if (n == "CATEGORIES") {
      for (std::string_view part : splitEscaped(value, ',')) {
        std::string cat(trimmed(unescapeText(part)));
        if (!cat.empty()) c_.categories.push_back(cat);
      }
    } else if (n == "NOTE") {
      if (!c_.note.empty()) c_.note += '\n';
      c_.note += unescapeText(value);
    } else if (n == "REV") {
      c_.changed = parseStamp(value);
    } else if (n == "X-QUILLET-CHANGED") {
      exactChanged_ = parseStamp(value);
    } else if (n == "UID") {
      c_.details.uid = trimmed(value);
      c_.created = createdFromUid(value);
    } else if ((n == "KIND" || n == "X-ADDRESSBOOKSERVER-KIND") && base::equalsIgnoringCase(trimmed(value), "group")) {
      c_.kind = "group";
    } else if (n == "MEMBER" || n == "X-ADDRESSBOOKSERVER-MEMBER") {
      if (!trimmed(value).empty()) c_.members.emplace_back(trimmed(value));
    } else if (n == "KIND") {
      if (base::equalsIgnoringCase(trimmed(value), "org") || base::equalsIgnoringCase(trimmed(value), "organization"))
        c_.listByCompany = true;
    } else if (n == "X-ABSHOWAS" || n == "X-QUILLET-LIST-BY-COMPANY") {
      const std::string_view v = trimmed(value);
      if (base::equalsIgnoringCase(v, "COMPANY") || v == "1") c_.listByCompany = true;
    } else if (std::optional<std::string_view> label = extraLabel(n)) {
      addExtra(*label, typeLabel(p, groupLabels_), joinedParts(value));
    }
  }

  void addExtra(std::string_view label, const std::string& type, const std::string& value) {
    if (value.empty()) return;
    std::string line(label);
    if (!type.empty()) line += " (" + type + ")";
    c_.extras.push_back(line + ": " + value);
  }

  const Entry& e_;
  Contact& c_;
  Version version_;
  std::map<std::string, std::string> groupLabels_;
  std::optional<cards::Stamp> exactChanged_;
};

// Hands over one complete entry; false when the sink stops the reading.
bool handOver(const Entry& e, ContactSink& sink) {
  if (e.broken) {
    sink.passedOver(Problem(*e.broken));
    return true;
  }
  Contact c;
  if (std::optional<Problem> problem = EntryReader(e, c).read()) {
    sink.passedOver(std::move(*problem));
    return true;
  }
  return sink.contact(std::move(c));
}

}  // namespace

std::optional<Problem> readVCards(ByteSource& in, ContactSink& sink) {
  in.dropByteOrderMark();
  LineUnfolder lines(in);
  LogicalLine l;
  std::optional<Problem> error;
  std::optional<Entry> open;
  bool any = false;
  bool base64Data = false;  // vCard 2.1 base64 lines may follow without indent
  while (lines.next(l, error)) {
    if (isValue(l.text, "BEGIN", "VCARD")) {
      if (open) {
        open->broken = Problem{open->line, "vCard without END:VCARD"};
        if (!handOver(*open, sink)) return std::nullopt;
      }
      open = Entry{l.line, {}, std::nullopt};
      any = true;
      base64Data = false;
      continue;
    }
    if (!open) {
      if (!any) return Problem{l.line, "no BEGIN:VCARD: not a vCard file"};
      return Problem{l.line, "text outside a vCard"};
    }
    if (isValue(l.text, "END", "VCARD")) {
      const bool goOn = handOver(*open, sink);
      open.reset();
      if (!goOn) return std::nullopt;
      continue;
    }
    if ((open->bytes += l.text.size()) > kMaxEntryBytes) {
      // Read on to its end, holding nothing more of it.
      if (!open->broken)
        open->broken = Problem{open->line, "vCard longer than " + std::to_string(kMaxEntryBytes >> 20) + " MB"};
      std::vector<ContentLine>().swap(open->properties);
      continue;
    }
    std::optional<ContentLine> c = parseContentLine(l);
    if (!c) {
      if (!base64Data && !open->broken) open->broken = Problem{l.line, "not a vCard property"};
      continue;
    }
    base64Data = c->hasValue("ENCODING", "BASE64");
    open->properties.push_back(std::move(*c));
  }
  if (error) return error;
  if (open) {
    open->broken = Problem{open->line, "vCard without END:VCARD"};
    handOver(*open, sink);
  }
  if (!any) return Problem{1, "no BEGIN:VCARD: not a vCard file"};
  return std::nullopt;
}

ReadResult readVCards(std::string_view text) {
  ReadResult result;
  ByteSource in(text);
  CollectingSink sink(result);
  result.error = readVCards(in, sink);
  return result;
}

}  // namespace quillet::interchange
