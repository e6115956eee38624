#include "interchange/vcard_reader.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "interchange/content_line.h"
#include "interchange/kept_properties.h"
#include "interchange/property_lines.h"
#include "interchange/phone_labels.h"
#include "interchange/stamp_text.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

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

// A missing or unknown version counts as 3.0. Only 2.1 changes how text is read later: it allows
// the fallback to the Windows character set.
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
  const bool media = c.name == "PHOTO" || c.name == "LOGO" || c.name == "SOUND" || c.name == "KEY";
  return c.hasValue("ENCODING", "BASE64") || c.hasValue("ENCODING", "B") ||
         ((media || c.hasValue("VALUE", "uri")) && c.value.starts_with("data:"));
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
    std::vector<std::pair<ContentLine, bool>> decoded;  // and whether it is binary data
    for (const ContentLine& p : e_.properties) {
      if (binary(p)) {
        // Pictures, sounds and keys, kept as they stand while they are text.
        ContentLine line = p;
        std::optional<Problem> problem;
        if (base::invalidUtf8At(line.value) || !readableParameters(line, version_, problem))
          c_.notKept.push_back(p.name + " (not text)");
        else if (std::optional<ContentLine> kept = parseContentLine({p.line, keptLine(line, line.value)}))
          decoded.emplace_back(std::move(*kept), true);
        continue;
      }
      std::optional<Problem> problem;
      ContentLine line = p;
      if (!readableParameters(line, version_, problem)) return problem;
      std::optional<std::string> value = decodedValue(line, version_, problem);
      if (!value) return problem;
      std::optional<ContentLine> kept = parseContentLine({p.line, keptLine(line, *value)});
      if (!kept) return Problem{p.line, "not a vCard property"};
      if (p.name == "X-ABLABEL") groupLabels_[base::lowerAscii(p.group)] = labelFromAppleLabel(unescapeText(*value));
      decoded.emplace_back(std::move(*kept), false);
    }
    for (const auto& [line, data] : decoded) data ? keep(line) : take(line);
    // The company's further parts first, wherever ORG stands in the entry.
    c_.extras.insert(c_.extras.begin(), departments_.begin(), departments_.end());
    if (!c_.created) c_.created = createdStamp_;
    // A card of ours keeps a category of the user's that has such a name.
    if (!c_.created && std::erase_if(c_.categories, isSystemGroup) > 0) keepSystemGroupsHidden();
    if (exactChanged_ && c_.changed && formatStamp(*exactChanged_, StampStyle::Basic) ==
                                           formatStamp(*c_.changed, StampStyle::Basic))
      c_.changed = exactChanged_;  // REV was not rewritten by another program
    return std::nullopt;
  }

 private:
  // The address book's own groups go back to it in a CATEGORIES of their
  // own that the card does not show: read back, they stay out of its category.
  void keepSystemGroupsHidden() {
    std::string groups;
    for (std::string& line : c_.details.properties) {
      std::optional<ContentLine> c = parseContentLine({0, line});
      if (!c || c->name != "CATEGORIES" || isHidden(*c)) continue;
      std::string rest;
      for (std::string_view part : splitEscaped(c->value, ','))
        (isSystemGroup(std::string(trimmed(unescapeText(part)))) ? groups : rest) += std::string(part) + ",";
      if (!rest.empty()) rest.pop_back();
      c->value = rest;
      line = rest.empty() ? std::string() : contentLineText(*c);
    }
    std::erase(c_.details.properties, std::string());
    if (groups.empty()) return;
    groups.pop_back();
    ContentLine hidden;
    hidden.name = "CATEGORIES";
    hidden.value = groups;
    c_.details.properties.push_back(hiddenLine(hidden));
  }

  void keep(const ContentLine& p) { c_.details.properties.push_back(contentLineText(p)); }

  void take(const ContentLine& p) {
    const std::string& n = p.name;
    const std::string& value = p.value;
    if (isHidden(p)) {
      keep(p);  // did not fit the card it came from: still not shown
    } else if (n == "VERSION" || n == "PRODID" || n == "X-QUILLET-LIST-BY-COMPANY") {
      // The file's own, written anew.
      if (n == "X-QUILLET-LIST-BY-COMPANY" && trimmed(value) == "1") c_.listByCompany = true;
    } else if (n == "N" || n == "FN" || n == "ORG") {
      // The first of each names the card; any further one is kept as it stands.
      if (!named_.insert(n).second) {
        // not the first
      } else if (n == "N") {
        c_.lastName = valuePart(value, 0);
        c_.firstName = valuePart(value, 1);
      } else if (n == "FN") {
        c_.formattedName = trimmed(unescapeText(value));
      } else {
        c_.company = valuePart(value, 0);
        if (std::string more = partsFrom(value, 1); !more.empty()) departments_.push_back("Department: " + more);
      }
      keep(p);
    } else if (n == "TEL") {
      std::string number(trimmed(unescapeText(value)));
      if (p.hasValue("VALUE", "uri") && number.starts_with("tel:")) number.erase(0, 4);
      if (!number.empty()) c_.phones.push_back({typeLabel(p, groupLabels_), number});
      keep(p);
    } else if (n == "CATEGORIES") {
      for (std::string_view part : splitEscaped(value, ',')) {
        std::string cat(trimmed(unescapeText(part)));
        if (!cat.empty()) c_.categories.push_back(cat);
      }
      keep(p);
    } else if (n == "NOTE") {
      if (!c_.note.empty()) c_.note += '\n';
      c_.note += unescapeText(value);
    } else if (n == "REV") {
      c_.changed = parseStamp(value);
    } else if (n == "X-QUILLET-CHANGED") {
      exactChanged_ = parseStamp(value);
    } else if (n == "X-QUILLET-CREATED") {
      createdStamp_ = parseStamp(value);
    } else if (n == "UID") {
      c_.details.uid = trimmed(value);
      c_.created = createdFromUid(value);
    } else if ((n == "KIND" || n == "X-ADDRESSBOOKSERVER-KIND") && base::equalsIgnoringCase(trimmed(value), "group")) {
      c_.kind = "group";
    } else if (n == "MEMBER" || n == "X-ADDRESSBOOKSERVER-MEMBER") {
      if (!trimmed(value).empty()) c_.members.emplace_back(trimmed(value));
    } else if (n == "KIND" && (base::equalsIgnoringCase(trimmed(value), "org") ||
                               base::equalsIgnoringCase(trimmed(value), "organization"))) {
      c_.listByCompany = true;
    } else if (n == "KIND" && base::equalsIgnoringCase(trimmed(value), "individual")) {
      // the default
    } else if (n == "X-ABSHOWAS" && base::equalsIgnoringCase(trimmed(value), "COMPANY")) {
      c_.listByCompany = true;
    } else {
      if (std::optional<std::string> line = readableLine(p, groupLabels_)) c_.extras.push_back(std::move(*line));
      keep(p);
    }
  }

  const Entry& e_;
  Contact& c_;
  Version version_;
  GroupLabels groupLabels_;
  std::vector<std::string> departments_;
  std::set<std::string> named_;  // N, FN and ORG once read
  std::optional<cards::Stamp> exactChanged_;
  std::optional<cards::Stamp> createdStamp_;  // of a card of ours with a UID of its own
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
