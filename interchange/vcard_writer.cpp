#include "interchange/vcard_writer.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "cards/records.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/kept_properties.h"
#include "interchange/phone_labels.h"
#include "interchange/property_lines.h"
#include "interchange/stamp_text.h"

namespace quillet::interchange {

namespace {

constexpr std::size_t kLastNameSize = sizeof(cards::CardRecord::LASTNAME);
constexpr std::size_t kFirstNameSize = sizeof(cards::CardRecord::FIRSTNAME);
constexpr std::size_t kCompanySize = sizeof(cards::CardRecord::COMPANY);
constexpr std::size_t kCategorySize = sizeof(cards::CardRecord::CATEGORY);

void property(std::string& out, std::string_view nameAndParameters, std::string_view value) {
  std::string line(nameAndParameters);
  line += ':';
  line += value;
  appendFolded(out, line);
}

bool isSystemGroup(std::string_view category) { return category == "myContacts" || category == "starred"; }

// Takes the last line of `lines` equal to `line`; false when there is none.
bool take(std::vector<std::string>& lines, std::string_view line) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (lines[i] == line) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

// One property to write from the contents' readable lines: a kept one, or
// one made from the line, with a kept one's parameters when it was edited.
struct BlockProperty {
  std::optional<std::size_t> kept;
  std::optional<LineProperty> fresh;
};

// What the card writes, worked out against its kept properties: which kept
// ones it still shows, and what is written anew.
class Plan {
 public:
  Plan(const Contact& c, VCardVersion version)
      : c_(c), kept_(c.details.properties), v4_(version == VCardVersion::V40), version_(version) {
    const auto& ps = kept_.properties();
    written_.assign(ps.size(), false);
    for (const KeptProperty& p : ps)
      if (!p.line.group.empty()) groups_.insert(base::lowerAscii(p.line.group));
    for (std::string_view line : splitLines(c.note)) lines_.emplace_back(line);
    if (lines_.size() == 1 && lines_[0].empty()) lines_.clear();
    matchNames();
    matchPhones();
    matchCategories();
    scanContents();
  }

  void write(std::string& out) {
    const bool named = !c_.lastName.empty() || !c_.firstName.empty();
    const bool organisation = !named && !c_.company.empty();
    property(out, "BEGIN", "VCARD");
    property(out, "VERSION", v4_ ? "4.0" : "3.0");
    if (organisation && v4_) property(out, "KIND", "org");
    if (fn_)
      writeKept(out, *fn_);
    else if (!hiddenFn_)
      property(out, "FN", escapeText(c_.formattedName, v4_ ? Semicolon::AsIs : Semicolon::Escaped));
    if (n_)
      writeKept(out, *n_);
    else
      property(out, "N", escapeText(c_.lastName) + ";" + escapeText(c_.firstName) + ";;;");
    if (org_ && !orgInBlock_)
      writeKept(out, *org_);
    else if (!org_ && !hiddenOrg_ && !c_.company.empty())
      property(out, "ORG", escapeText(c_.company));
    if (organisation && !v4_) property(out, "X-ABSHOWAS", "COMPANY");
    if (named && c_.listByCompany) property(out, "X-QUILLET-LIST-BY-COMPANY", "1");
    for (std::size_t i = 0; i < c_.phones.size(); ++i) {
      if (phoneKept_[i])
        writeKept(out, *phoneKept_[i]);
      else
        freshPhone(out, c_.phones[i]);
    }
    for (std::size_t i : overflowPhones_) writeKept(out, i);
    if (categoriesKept_) {
      for (std::size_t i = 0; i < kept_.properties().size(); ++i)
        if (isShown(i, "CATEGORIES")) writeKept(out, i);
    } else if (!c_.categories.empty()) {
      std::string list;
      for (const std::string& cat : c_.categories) list += (list.empty() ? "" : ",") + escapeText(cat);
      property(out, "CATEGORIES", list);
    }
    std::string note;
    for (std::size_t i = 0; i < noteLines_; ++i) (note += i ? "\n" : "") += lines_[i];
    if (longNote_ && noteCovered_)
      writeKept(out, *longNote_);
    else if (!note.empty())
      property(out, "NOTE", escapeText(note, v4_ ? Semicolon::AsIs : Semicolon::Escaped));
    if (longNote_ && !noteCovered_) writeKept(out, *longNote_);  // edited: the whole note too, nothing lost
    for (const BlockProperty& b : block_) {
      if (b.kept && !b.fresh) {
        writeKept(out, *b.kept);
      } else if (b.kept) {
        ContentLine c = kept_.properties()[*b.kept].line;  // the edited line, the parameters it had
        c.value = b.fresh->value(Semicolon::Escaped);
        writeLine(out, c);
        written_[*b.kept] = true;
      } else {
        freshLine(out, *b.fresh);
      }
    }
    writeUnshown(out);
    if (c_.changed) {
      if (std::optional<std::string> rev = formatUtcStamp(*c_.changed, v4_ ? StampStyle::Basic : StampStyle::Extended)) {
        property(out, "REV", *rev);
        property(out, "X-QUILLET-CHANGED",
                 *formatUtcStamp(*c_.changed, v4_ ? StampStyle::Basic : StampStyle::Extended, true));
      }
    }
    if (!c_.details.uid.empty())
      property(out, "UID", c_.details.uid);
    else if (c_.created)
      if (std::optional<std::string> uid = uidForCreated(*c_.created)) property(out, "UID", *uid);
    property(out, "END", "VCARD");
  }

 private:
  const ContentLine& line(std::size_t i) const { return kept_.properties()[i].line; }
  bool isShown(std::size_t i, std::string_view name) const {
    return line(i).name == name && !kept_.properties()[i].hidden;
  }
  std::optional<std::size_t> first(std::string_view name) const {
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (isShown(i, name)) return i;
    return std::nullopt;
  }

  // N, FN and ORG as read while the card's names still agree with them.
  void matchNames() {
    const std::optional<std::size_t> n = first("N"), fn = first("FN"), org = first("ORG");
    std::optional<std::size_t> anyOrg = org, anyFn = fn;
    for (std::size_t i = 0; i < kept_.properties().size(); ++i) {
      if (!kept_.properties()[i].hidden) continue;
      if (line(i).name == "FN") hiddenFn_ = true, anyFn = anyFn.value_or(i);
      if (line(i).name == "ORG") hiddenOrg_ = true, anyOrg = anyOrg.value_or(i);
    }
    if (org && fieldText(valuePart(line(*org).value, 0), kCompanySize) == c_.company) {
      org_ = org;
      if (std::optional<std::string> dept = kept_.shownLine(*org); dept && !partsFrom(line(*org).value, 1).empty())
        department_ = dept;
    }
    if (!n && !anyFn) return;
    const CardNames names = cardNames(n ? valuePart(line(*n).value, 0) : "", n ? valuePart(line(*n).value, 1) : "",
                                      anyOrg ? valuePart(line(*anyOrg).value, 0) : "",
                                      anyFn ? unescapeText(line(*anyFn).value) : "", c_.listByCompany);
    const bool agree = fieldText(names.last, kLastNameSize) == c_.lastName &&
                       fieldText(names.first, kFirstNameSize) == c_.firstName &&
                       fieldText(names.company, kCompanySize) == c_.company;
    if (!agree) return;
    n_ = n;
    if (fn && names.nameLine)
      nameLine_ = names.nameLine;  // FN is kept when the contents still show its line
    else
      fn_ = fn;
    fnCandidate_ = fn;
  }

  void matchPhones() {
    std::vector<std::string> fieldLines;
    for (const Phone& p : c_.phones) fieldLines.push_back(phoneLine(p));
    phoneKept_.assign(c_.phones.size(), std::nullopt);
    for (std::size_t i = 0; i < kept_.properties().size(); ++i) {
      if (!isShown(i, "TEL")) continue;
      const std::string shown = kept_.phoneLine(i);
      bool matched = false;
      for (std::size_t f = 0; f < fieldLines.size() && !matched; ++f)
        if (!phoneKept_[f] && fieldLines[f] == shown) phoneKept_[f] = i, matched = true;
      if (!matched)
        if (std::optional<std::string> overflow = kept_.shownLine(i)) phoneLines_.push_back({*overflow, i});
    }
  }

  void matchCategories() {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (isShown(i, "CATEGORIES"))
        for (std::string_view part : splitEscaped(line(i).value, ','))
          if (std::string cat = fieldText(unescapeText(part), 1 << 20); !cat.empty()) all.push_back(cat);
    if (all.empty()) return;
    std::vector<std::string> shown = all;
    if (c_.categories.empty() || !isSystemGroup(c_.categories[0])) std::erase_if(shown, isSystemGroup);
    const std::string category = c_.categories.empty() ? "" : c_.categories[0];
    if ((shown.empty() ? "" : fieldText(shown[0], kCategorySize)) != category) return;
    categoriesKept_ = true;
    if (shown.size() > 1) {
      std::string more;
      for (std::size_t i = 1; i < shown.size(); ++i) more += (i > 1 ? ", " : "") + shown[i];
      categoriesLine_ = "Categories: " + more;
    }
  }

  bool keptReadable(std::size_t i) const {
    return !kept_.properties()[i].hidden && !written_[i] && hasReadableLine(line(i).name) &&
           line(i).name != "NOTE";
  }

  // The contents from their end: the readable lines the writer turns into
  // properties, then the lines the names, phones and categories added
  // there; everything before them is the note.
  void scanContents() {
    if (const std::optional<std::size_t> note = first("NOTE")) {
      longNote_ = note;
      std::string shown, whole = unescapeText(line(*note).value);
      for (std::size_t i = 0; i < lines_.size(); ++i) (shown += i ? "\n" : "") += lines_[i];
      std::string wholeLf;
      const std::vector<std::string_view> parts = splitLines(whole);
      for (std::size_t i = 0; i < parts.size(); ++i) (wholeLf += i ? "\n" : "") += parts[i];
      if (wholeLf.starts_with(shown)) {
        noteCovered_ = true;
        noteLines_ = 0;
        written_[*note] = true;
        return;
      }
      written_[*note] = true;
    }
    std::vector<std::string> synthetic;
    if (nameLine_) synthetic.push_back(*nameLine_);
    if (categoriesLine_) synthetic.push_back(*categoriesLine_);
    for (const auto& [shown, index] : phoneLines_) synthetic.push_back(shown);
    std::vector<std::pair<std::size_t, std::size_t>> blockLines;  // line, and kept index or npos
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t at = lines_.size();
    bool extras = true;
    std::vector<bool> taken(kept_.properties().size(), false);
    while (at > 0) {
      const std::string& l = lines_[at - 1];
      if (extras) {
        std::size_t match = kNone;
        for (std::size_t i = 0; i < kept_.properties().size() && match == kNone; ++i)
          if (keptReadable(i) && !taken[i] && kept_.shownLine(i) == l) match = i;
        if (match == kNone && department_ && org_ && !taken[*org_] && l == *department_) match = *org_;
        if (match != kNone || propertyFromLine(l) || editable(l)) {
          if (match != kNone) taken[match] = true;
          blockLines.push_back({at - 1, match});
          --at;
          continue;
        }
        extras = false;
      }
      if (!take(synthetic, l)) break;
      if (nameLine_ && l == *nameLine_) fn_ = fnCandidate_;
      for (const auto& [shown, index] : phoneLines_)
        if (shown == l && std::find(overflowPhones_.begin(), overflowPhones_.end(), index) == overflowPhones_.end()) {
          overflowPhones_.push_back(index);
          break;
        }
      --at;
    }
    noteLines_ = at;
    if (categoriesLine_ && std::find(synthetic.begin(), synthetic.end(), *categoriesLine_) != synthetic.end())
      categoriesKept_ = false;  // its line is gone: the categories were changed
    std::sort(overflowPhones_.begin(), overflowPhones_.end());
    for (std::size_t i : overflowPhones_) written_[i] = true;
    // Edited lines take the parameters of a kept property of the same label.
    for (auto it = blockLines.rbegin(); it != blockLines.rend(); ++it) {
      const std::string& l = lines_[it->first];
      if (it->second != kNone) {
        if (org_ && it->second == *org_) orgInBlock_ = true;
        block_.push_back({it->second, std::nullopt});
        continue;
      }
      std::optional<std::size_t> edited;
      for (std::size_t i = 0; i < kept_.properties().size() && !edited; ++i)
        if (keptReadable(i) && !taken[i])
          if (std::optional<std::string> shown = kept_.shownLine(i); shown && lineLabel(*shown) == lineLabel(l))
            edited = i, taken[i] = true;
      std::optional<LineProperty> fresh = propertyFromLine(l);
      if (!fresh) {
        // Its label is a kept property's own: the text after it is the value.
        LineProperty p;
        p.name = line(*edited).name;
        p.text = l.substr(lineLabel(l).size() + 2);
        fresh = p;
      }
      block_.push_back({edited, fresh});
    }
  }

  bool editable(const std::string& l) const {
    const std::string_view label = lineLabel(l);
    if (label.empty()) return false;
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (keptReadable(i))
        if (std::optional<std::string> shown = kept_.shownLine(i); shown && lineLabel(*shown) == label) return true;
    return false;
  }

  void writeLine(std::string& out, const ContentLine& c) { appendFolded(out, contentLineText(inVersion(c, version_))); }

  void writeKept(std::string& out, std::size_t i) {
    writeLine(out, line(i));
    written_[i] = true;
  }

  // What the card does not show: written as kept. What it showed and no
  // longer does was changed or removed by the user, and is left out.
  void writeUnshown(std::string& out) {
    std::set<std::string> used = writtenGroups();
    for (std::size_t i = 0; i < kept_.properties().size(); ++i) {
      if (written_[i]) continue;
      const ContentLine& c = line(i);
      const bool hidden = kept_.properties()[i].hidden;
      if (!hidden && (c.name == "N" || c.name == "FN" || c.name == "ORG" || c.name == "TEL" ||
                      c.name == "CATEGORIES" || c.name == "NOTE" || (hasReadableLine(c.name) && kept_.shownLine(i))))
        continue;
      if (c.name == "X-ABLABEL" && !used.contains(base::lowerAscii(c.group)) && groupHasOther(i)) continue;
      writeKept(out, i);
    }
  }

  std::set<std::string> writtenGroups() const {
    std::set<std::string> used;
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (line(i).name != "X-ABLABEL" && !line(i).group.empty() && (written_[i] || !dropped(i)))
        used.insert(base::lowerAscii(line(i).group));
    return used;
  }
  // A shown property the card no longer shows.
  bool dropped(std::size_t i) const {
    const ContentLine& c = line(i);
    if (written_[i] || kept_.properties()[i].hidden) return false;
    return c.name == "N" || c.name == "FN" || c.name == "ORG" || c.name == "TEL" || c.name == "CATEGORIES" ||
           c.name == "NOTE" || (hasReadableLine(c.name) && kept_.shownLine(i));
  }
  bool groupHasOther(std::size_t label) const {
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (i != label && line(i).name != "X-ABLABEL" && base::equalsIgnoringCase(line(i).group, line(label).group))
        return true;
    return false;
  }

  std::string newGroup() {
    std::string g;
    do g = "item" + std::to_string(++group_);
    while (groups_.contains(g));
    groups_.insert(g);
    return g;
  }

  // TEL with its types, or grouped with an X-ABLabel for a label of its own.
  void freshPhone(std::string& out, const Phone& phone) {
    const std::optional<std::vector<std::string>> types = typesFromLabel(phone.label);
    if (!types) {
      const std::string item = newGroup();
      property(out, item + ".TEL", escapeText(phone.number));
      property(out, item + ".X-ABLabel", escapeText(phone.label));
      return;
    }
    std::string name = "TEL";
    for (std::size_t i = 0; i < types->size(); ++i) (name += i ? "," : ";TYPE=") += (*types)[i];
    property(out, name, escapeText(phone.number));
  }

  void freshLine(std::string& out, const LineProperty& p) {
    const std::string value = p.value(v4_ ? Semicolon::AsIs : Semicolon::Escaped);
    if (!p.ownLabel.empty()) {
      const std::string item = newGroup();
      property(out, item + "." + p.name, value);
      property(out, item + ".X-ABLabel", escapeText(p.ownLabel));
      return;
    }
    std::string name = p.name;
    for (std::size_t i = 0; i < p.types.size(); ++i) (name += i ? "," : ";TYPE=") += p.types[i];
    property(out, name, value);
  }

  const Contact& c_;
  KeptProperties kept_;
  bool v4_;
  VCardVersion version_;
  std::vector<bool> written_;
  std::set<std::string> groups_;
  int group_ = 0;
  std::vector<std::string> lines_;
  std::size_t noteLines_ = 0;
  std::optional<std::size_t> n_, fn_, fnCandidate_, org_, longNote_;
  bool hiddenFn_ = false, hiddenOrg_ = false, orgInBlock_ = false, categoriesKept_ = false, noteCovered_ = false;
  std::optional<std::string> nameLine_, department_, categoriesLine_;
  std::vector<std::optional<std::size_t>> phoneKept_;
  std::vector<std::pair<std::string, std::size_t>> phoneLines_;
  std::vector<std::size_t> overflowPhones_;
  std::vector<BlockProperty> block_;
};

}  // namespace

void appendVCard(std::string& out, const Contact& c, VCardVersion version) { Plan(c, version).write(out); }

}  // namespace quillet::interchange
