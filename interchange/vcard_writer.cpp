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
#include "interchange/text_codec.h"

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
    const std::string& last = freshNames_ ? freshNames_->last : c_.lastName;
    const std::string& first = freshNames_ ? freshNames_->first : c_.firstName;
    const std::string& company = freshNames_ ? freshNames_->company : c_.company;
    std::string fn = c_.formattedName;
    if (freshNames_)
      fn = last.empty() && first.empty() ? company : std::string(trimmed(first + " " + last));
    else if (organisation && org_)
      fn = valuePart(line(*org_).value, 0);  // the company whole, as ORG gives it
    if (fn_)
      writeKept(out, *fn_);
    else if (!hiddenFn_)
      property(out, "FN", escapeText(fn, v4_ ? Semicolon::AsIs : Semicolon::Escaped));
    if (n_)
      writeKept(out, *n_);
    else
      property(out, "N", escapeText(last) + ";" + escapeText(first) + ";;;");
    if (org_)
      writeKept(out, *org_);
    else if (!org_ && !hiddenOrg_ && !company.empty())
      property(out, "ORG", escapeText(company));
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
        written_[*b.kept] = true;
        c.value = b.fresh->value(Semicolon::Escaped);
        writeLine(out, c);
        writeGroupLabel(out, c);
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
    if (!c_.details.uid.empty()) {
      property(out, "UID", c_.details.uid);
      // The created stamp still names the card within its card file.
      if (c_.created && !createdFromUid(c_.details.uid))
        if (std::optional<std::string> stamp = formatExactStamp(*c_.created, StampStyle::Basic))
          property(out, "X-QUILLET-CREATED", *stamp);
    } else if (c_.created) {
      if (std::optional<std::string> uid = uidForCreated(*c_.created)) property(out, "UID", *uid);
    }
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
    fn_ = fn;
    // Names the card took from FN alone are written whole, as FN gives them.
    freshNames_ = names;
    if (fn) nameLine_ = names.nameLine;  // taken from the contents when they show it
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

  // The contents line by line: those kept properties show, the readable
  // lines at the end the writer turns into properties, and the note.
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
    // First the lines kept properties show, wherever they are: the
    // readable ones, and those the names, phones and categories added.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    constexpr std::size_t kSynthetic = kNone - 1;
    std::vector<std::size_t> shownBy(lines_.size(), kNone);
    std::vector<bool> taken(kept_.properties().size(), false);
    std::vector<std::string> synthetic;
    if (nameLine_) synthetic.push_back(*nameLine_);
    if (department_) synthetic.push_back(*department_);
    if (categoriesLine_) synthetic.push_back(*categoriesLine_);
    for (const auto& [shown, index] : phoneLines_) synthetic.push_back(shown);
    for (std::size_t at = lines_.size(); at-- > 0;) {
      const std::string& l = lines_[at];
      // From the end both: the last line is the last property that shows it.
      for (std::size_t i = kept_.properties().size(); i-- > 0 && shownBy[at] == kNone;)
        if (keptReadable(i) && !taken[i] && kept_.shownLine(i) == l) shownBy[at] = i, taken[i] = true;
      if (shownBy[at] != kNone || !take(synthetic, l)) continue;
      shownBy[at] = kSynthetic;
      for (const auto& [shown, index] : phoneLines_)
        if (shown == l && std::find(overflowPhones_.begin(), overflowPhones_.end(), index) == overflowPhones_.end()) {
          overflowPhones_.push_back(index);
          break;
        }
    }
    // Then the lines at the end that read as properties (the user's new
    // or edited ones), up to the first line of the note or one the names
    // and phones added, which come before them when read back.
    std::size_t at = lines_.size();
    std::vector<std::pair<std::size_t, std::size_t>> blockLines;  // line, and kept index or kNone
    for (; at > 0; --at) {
      const std::string& l = lines_[at - 1];
      if (shownBy[at - 1] == kSynthetic) break;
      if (shownBy[at - 1] == kNone && !propertyFromLine(l) && !editable(l, taken)) break;
      blockLines.push_back({at - 1, shownBy[at - 1]});
    }
    // Lines before the block that kept properties show are written as them too.
    std::vector<std::pair<std::size_t, std::size_t>> earlier;
    std::vector<std::string> note;
    for (std::size_t i = 0; i < at; ++i) {
      if (shownBy[i] == kSynthetic) continue;
      if (shownBy[i] != kNone)
        earlier.push_back({i, shownBy[i]});
      else
        note.push_back(lines_[i]);
    }
    blockLines.insert(blockLines.end(), earlier.rbegin(), earlier.rend());
    const std::vector<std::string> original = std::move(lines_);
    lines_ = std::move(note);
    std::reverse(overflowPhones_.begin(), overflowPhones_.end());  // in the order of their lines
    for (std::size_t i : overflowPhones_) written_[i] = true;
    // Edited lines take the parameters of a kept property of the same label.
    for (auto it = blockLines.rbegin(); it != blockLines.rend(); ++it) {
      const std::string l = original[it->first];
      if (it->second != kNone) {
        block_.push_back({it->second, std::nullopt});
        continue;
      }
      std::optional<std::size_t> edited;
      for (std::size_t i = 0; i < kept_.properties().size() && !edited; ++i)
        if (keptReadable(i) && !taken[i])
          if (std::optional<std::string> shown = kept_.shownLine(i); shown && lineLabel(*shown) == lineLabel(l))
            edited = i, taken[i] = true;
      std::optional<LineProperty> fresh = propertyFromLine(l);
      if (!fresh && !edited) {
        lines_.push_back(l);  // its label's property was taken by another edited line
        continue;
      }
      if (!fresh) {
        // Its label is a kept property's own: the text after it is the value.
        LineProperty p;
        p.name = line(*edited).name;
        p.text = l.substr(lineLabel(l).size() + 2);
        fresh = p;
      }
      block_.push_back({edited, fresh});
    }
    noteLines_ = lines_.size();
  }

  bool editable(const std::string& l, const std::vector<bool>& taken) const {
    const std::string_view label = lineLabel(l);
    if (label.empty()) return false;
    for (std::size_t i = 0; i < kept_.properties().size(); ++i)
      if (keptReadable(i) && !taken[i])
        if (std::optional<std::string> shown = kept_.shownLine(i); shown && lineLabel(*shown) == label) return true;
    return false;
  }

  void writeLine(std::string& out, const ContentLine& c) { appendFolded(out, contentLineText(inVersion(c, version_))); }

  // A kept property, and then the label of its group.
  void writeKept(std::string& out, std::size_t i) {
    writeLine(out, line(i));
    written_[i] = true;
    writeGroupLabel(out, line(i));
  }
  void writeGroupLabel(std::string& out, const ContentLine& c) {
    if (c.group.empty() || c.name == "X-ABLABEL") return;
    for (std::size_t l = 0; l < kept_.properties().size(); ++l)
      if (!written_[l] && line(l).name == "X-ABLABEL" && base::equalsIgnoringCase(line(l).group, c.group))
        writeKept(out, l);
  }

  // What the card does not show: written as kept. What it showed and no
  // longer does was changed or removed by the user, and is left out.
  void writeUnshown(std::string& out) {
    std::set<std::string> used = writtenGroups();
    for (std::size_t i = 0; i < kept_.properties().size(); ++i) {
      if (written_[i]) continue;
      const ContentLine& c = line(i);
      const bool hidden = kept_.properties()[i].hidden;
      if (!hidden && shows(i)) continue;
      // A card has one name and company: a further N, FN or ORG (a merged
      // card's, or a file's second) goes out only as another language's form.
      if (!hidden && (c.name == "N" || c.name == "FN" || c.name == "ORG") &&
          !(c.name != "N" && (c.parameter("ALTID") || c.parameter("LANGUAGE"))))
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
  // Whether kept property `i` is one the card shows (the first N, FN and
  // ORG name it; every TEL and CATEGORIES, and the readable ones).
  bool shows(std::size_t i) const {
    const ContentLine& c = line(i);
    if (c.name == "N" || c.name == "FN" || c.name == "ORG") return first(c.name) == i;
    return c.name == "TEL" || c.name == "CATEGORIES" || c.name == "NOTE" ||
           (hasReadableLine(c.name) && kept_.shownLine(i));
  }
  // A shown property the card no longer shows.
  bool dropped(std::size_t i) const { return !written_[i] && !kept_.properties()[i].hidden && shows(i); }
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
  std::optional<std::size_t> n_, fn_, org_, longNote_;
  bool hiddenFn_ = false, hiddenOrg_ = false, categoriesKept_ = false, noteCovered_ = false;
  std::optional<std::string> nameLine_, department_, categoriesLine_;
  std::optional<CardNames> freshNames_;
  std::vector<std::optional<std::size_t>> phoneKept_;
  std::vector<std::pair<std::string, std::size_t>> phoneLines_;
  std::vector<std::size_t> overflowPhones_;
  std::vector<BlockProperty> block_;
};

}  // namespace

void appendVCard(std::string& out, const Contact& c, VCardVersion version) { Plan(c, version).write(out); }

}  // namespace quillet::interchange
