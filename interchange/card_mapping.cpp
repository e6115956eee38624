#include "interchange/card_mapping.h"

#include "base/fixed_text.h"
#include "base/utf8.h"
#include "interchange/content_line.h"
#include "interchange/kept_properties.h"
#include "interchange/property_lines.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// One line for a single-line field: line breaks and tabs become blanks.
std::string oneLine(std::string_view v) {
  // Trimmed first, so breaks at the ends vanish and only inner ones turn into blanks.
  std::string out(trimmed(v));
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return out;
}

bool hasDigit(std::string_view v) { return v.find_first_of("0123456789") != std::string_view::npos; }

// Trimming the joined text removes the blank left over when either name is empty.
std::string joinName(std::string_view first, std::string_view last) {
  return std::string(trimmed(std::string(first) + " " + std::string(last)));
}

// Last name and first name from a full name: "John Smith" is Smith, John;
// a full name with digits (a bare number, as phones keep one) stays whole.
void splitFullName(std::string_view full, std::string& last, std::string& first) {
  // The last blank divides the name: "John Paul Smith" gives Smith and John Paul. A single word is
  // all last name, and first is left as it was.
  const std::size_t space = full.rfind(' ');
  if (space == std::string_view::npos || hasDigit(full)) {
    last = full;
    return;
  }
  last = trimmed(full.substr(space + 1));
  first = trimmed(full.substr(0, space));
}

template <std::size_t N>
void assign(char (&field)[N], std::string_view value, std::string_view name,
            std::vector<std::string_view>& cut) {
  if (base::utf8PrefixLength(value, N) < value.size()) cut.push_back(name);
  base::assignFixed(std::span<char>(field, N), value);
}

// Rewrites any mix of line breaks as CR LF: "a\nb" grows a break after both lines, then loses the
// last one.
std::string withCrLf(std::string_view text) {
  std::string out;
  for (std::string_view line : splitLines(text)) {
    out += line;
    out += kLineBreak;
  }
  out.resize(out.size() - kLineBreak.size());  // splitLines gives at least one line
  return out;
}

template <std::size_t N>
std::string clipped(const char (&field)[N]) {
  return std::string(base::clip(std::string_view(field, N)));
}

}  // namespace

// The pieces are views into text, which must outlive them. A closing break yields a final empty
// line, and empty text yields one empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF is one break; without this it would give an extra empty line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

namespace {

// Names that differ only in their blanks are the same name.
bool sameName(std::string_view a, std::string_view b) {
  auto next = [](std::string_view& t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  };
  next(a);
  next(b);
  while (!a.empty() && !b.empty()) {
    const bool blankA = a.front() == ' ', blankB = b.front() == ' ';
    if (blankA != blankB) return false;
    if (blankA) {
      next(a);
      next(b);
      continue;
    }
    if (a.front() != b.front()) return false;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  next(a);
  next(b);
  return a.empty() && b.empty();
}

}  // namespace

CardNames cardNames(std::string_view lastName, std::string_view firstName, std::string_view companyName,
                    std::string_view fullName, bool listByCompany) {
  CardNames n{oneLine(lastName), oneLine(firstName), oneLine(companyName), std::nullopt};
  const std::string full = oneLine(fullName);
  if (n.last.empty() && n.first.empty()) {
    // An organisation's full name is its own, never a person's to split.
    if (listByCompany && n.company.empty())
      n.company = full;
    else if (listByCompany && !full.empty() && full != n.company)
      n.nameLine = "Name: " + full;
    else if (!full.empty() && full != n.company)
      splitFullName(full, n.last, n.first);
  } else if (!full.empty() && !sameName(full, joinName(n.first, n.last)) && !sameName(full, n.company) &&
             !sameName(full, n.last + ", " + n.first)) {
    n.nameLine = "Name: " + full;  // titles, middle names, another order
  }
  return n;
}

std::string fieldText(std::string_view value, std::size_t size) {
  const std::string line = oneLine(value);
  return std::string(base::clip(std::string_view(line).substr(0, base::utf8PrefixLength(line, size))));
}

namespace {

// A property made here in the form the reader keeps one in.
ContentLine keptForm(const ContentLine& c) {
  std::optional<ContentLine> kept = parseContentLine({0, keptLine(c, c.value)});
  return kept ? *kept : c;
}

// The contents, line by line while they fit; what does not fit is kept in
// the details: the property that shows a line, marked hidden, or the whole
// note when it is cut.
class ContentsBuilder {
 public:
  ContentsBuilder(cards::CardDetails& details, std::size_t room) : details_(details), room_(room) {}

  void note(std::string_view whole) {
    const std::string_view note = base::clip(whole);
    for (std::string_view line : splitLines(note)) {
      if (noteCut_ || !fits(line)) {
        noteCut_ = true;
        continue;
      }
      add(line);
    }
    if (!noteCut_) return;
    // As much of it as fits shows; all of it is kept.
    const std::size_t left = room_ - std::min(room_, contents_.size() + (contents_.empty() ? 0 : kLineBreak.size()));
    std::string rest(withCrLf(note).substr(contents_.size()));
    if (!contents_.empty() && rest.starts_with(kLineBreak)) rest.erase(0, kLineBreak.size());
    rest.resize(base::utf8PrefixLength(rest, left));
    if (const std::string_view shown = base::clip(rest); !shown.empty()) add(shown);
    details_.properties.push_back("NOTE:" + escapeText(whole));
  }

  void line(const std::string& line) {
    if (fits(line)) {
      add(line);
      return;
    }
    const KeptProperties kept(details_.properties);
    for (std::size_t i = 0; i < kept.properties().size(); ++i) {
      const KeptProperty& p = kept.properties()[i];
      if (p.hidden) continue;
      // The line of a full name, department or further categories only
      // tells what the names, company or category field hold in full.
      if (p.line.name == "CATEGORIES" && line.starts_with("Categories: ")) return;
      if (kept.shownLine(i) != line) continue;
      if (p.line.name == "FN" || p.line.name == "ORG") return;
      details_.properties[keptIndex(i)] = hiddenLine(p.line);
      return;
    }
    if (std::optional<LineProperty> p = propertyFromLine(line)) {
      ContentLine c;
      c.name = p->name;
      std::vector<std::string> types = p->types;
      if (!p->ownLabel.empty()) types.push_back(p->ownLabel);
      if (!types.empty()) c.parameters.push_back({"TYPE", types});
      c.value = p->value(Semicolon::Escaped);
      details_.properties.push_back(hiddenLine(keptForm(c)));
      return;
    }
    ContentLine c;
    c.name = "NOTE";
    c.value = escapeText(line);
    details_.properties.push_back(hiddenLine(keptForm(c)));
  }

  const std::string& contents() const { return contents_; }

 private:
  bool fits(std::string_view line) const {
    return contents_.size() + (contents_.empty() ? 0 : kLineBreak.size()) + line.size() <= room_;
  }
  void add(std::string_view line) {
    if (!contents_.empty()) contents_ += kLineBreak;
    contents_ += line;
  }
  // The details line of kept property `i`: lines that are no property are skipped there.
  std::size_t keptIndex(std::size_t i) const {
    for (std::size_t at = 0; at < details_.properties.size(); ++at)
      if (parseContentLine({0, details_.properties[at]}) && i-- == 0) return at;
    return details_.properties.size();
  }

  cards::CardDetails& details_;
  std::size_t room_;
  std::string contents_;
  bool noteCut_ = false;
};

bool keeps(const cards::CardDetails& details, std::string_view name) {
  const KeptProperties kept(details.properties);
  for (const KeptProperty& p : kept.properties())
    if (p.line.name == name) return true;
  return false;
}

}  // namespace

MappedCard cardFromContact(const Contact& c) {
  MappedCard m;
  m.details = c.details;
  m.notKept = c.notKept;
  cards::ClearRecord(m.record);
  cards::CardRecord& r = m.record;
  std::vector<std::string> extras;

  CardNames names = cardNames(c.lastName, c.firstName, c.company, c.formattedName, c.listByCompany);
  if (names.nameLine) extras.push_back(*names.nameLine);
  if (names.last.empty() && names.first.empty() && names.company.empty()) {
    // A phone's entry that is only a number is listed by the number, one
    // with only an e-mail address by the address.
    if (!c.phones.empty()) {
      names.last = oneLine(c.phones[0].number);
    } else {
      for (const std::string& e : c.extras)
        if (e.starts_with("Email")) {
          names.last = oneLine(e.substr(e.find(": ") + 2));
          break;
        }
    }
  }
  std::vector<std::string_view> cut;
  assign(r.LASTNAME, names.last, "Last name", cut);
  assign(r.FIRSTNAME, names.first, "First name", cut);
  assign(r.COMPANY, names.company, "Company", cut);
  r.LISTBYCOMPANY =
      c.listByCompany || (names.last.empty() && names.first.empty() && !names.company.empty()) ? 1 : 0;

  // Phone lines while they fit; the others below the note.
  std::string phones;
  std::size_t lines = 0;
  for (const Phone& p : c.phones) {
    const std::string line = phoneLine({oneLine(p.label), oneLine(p.number)});
    const std::size_t size = phones.size() + (lines ? kLineBreak.size() : 0) + line.size();
    if (lines < kMaxPhoneLines && size <= sizeof r.PHONES) {
      phones += (lines++ ? std::string(kLineBreak) : "") + line;
    } else {
      extras.push_back((p.label.empty() ? "Phone" : "Phone (" + oneLine(p.label) + ")") + ": " +
                       oneLine(p.number));
    }
  }
  base::assignFixed(r.PHONES, phones);

  if (!c.categories.empty()) assign(r.CATEGORY, oneLine(c.categories[0]), "Category", cut);
  if (c.categories.size() > 1) {
    std::string more;
    for (std::size_t i = 1; i < c.categories.size(); ++i) more += (i > 1 ? ", " : "") + oneLine(c.categories[i]);
    extras.push_back("Categories: " + more);
  }

  ContentsBuilder contents(m.details, sizeof r.CONTENTS);
  contents.note(c.note);
  for (const std::string& e : extras) contents.line(e);
  for (const std::string& e : c.extras) contents.line(oneLine(e));
  base::assignFixed(r.CONTENTS, contents.contents());

  // A field cut is a loss only when no kept property holds it whole.
  for (std::string_view field : cut) {
    const bool kept = field == "Category" ? keeps(m.details, "CATEGORIES")
                      : field == "Company" ? keeps(m.details, "ORG") || keeps(m.details, "FN")
                                           : keeps(m.details, "N") || keeps(m.details, "FN");
    if (!kept) m.cut.push_back(field);
  }

  cards::BuildListKeys(r);
  m.listed = !base::isBlank(base::textOf(r.NAMEKEY)) || !base::isBlank(base::textOf(r.COMPANYKEY));
  return m;
}

Contact contactFromCard(const cards::CardRecord& r, const cards::CardDetails& details) {
  Contact c;
  c.lastName = clipped(r.LASTNAME);
  c.firstName = clipped(r.FIRSTNAME);
  c.company = clipped(r.COMPANY);
  c.listByCompany = r.LISTBYCOMPANY != 0;
  const bool named = !c.lastName.empty() || !c.firstName.empty();
  c.formattedName = named ? joinName(c.firstName, c.lastName) : c.company;
  const std::string phones = clipped(r.PHONES);
  for (std::string_view line : splitLines(phones))
    if (!trimmed(line).empty()) c.phones.push_back(phoneFromLine(line));
  if (std::string cat = clipped(r.CATEGORY); !cat.empty()) c.categories.push_back(cat);
  const std::string contents = clipped(r.CONTENTS);
  const std::vector<std::string_view> lines = splitLines(contents);
  for (std::size_t i = 0; i < lines.size(); ++i) (c.note += i ? "\n" : "") += lines[i];
  c.created = r.created();
  c.changed = r.changed();
  c.details = details;
  return c;
}

}  // namespace quillet::interchange
