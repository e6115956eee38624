#include "interchange/card_mapping.h"

#include "base/fixed_text.h"
#include "base/utf8.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// One line for a single-line field: line breaks and tabs become blanks.
std::string oneLine(std::string_view v) {
  std::string out(trimmed(v));
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return out;
}

bool hasDigit(std::string_view v) { return v.find_first_of("0123456789") != std::string_view::npos; }

std::string joinName(std::string_view first, std::string_view last) {
  return std::string(trimmed(std::string(first) + " " + std::string(last)));
}

// Last name and first name from a full name: "John Smith" is Smith, John;
// a full name with digits (a bare number, as phones keep one) stays whole.
void splitFullName(std::string_view full, std::string& last, std::string& first) {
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

std::string phoneLine(const Phone& p) {
  return p.label.empty() ? p.number : p.label + ": " + p.number;
}

Phone phoneFromLine(std::string_view line) {
  line = trimmed(line);
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return {"", std::string(line)};
  const std::string_view label = line.substr(0, colon), number = line.substr(colon + 2);
  // Only the exact form: what phoneLine writes gives the same line back.
  if (label.empty() || hasDigit(label) || trimmed(label) != label || trimmed(number) != number)
    return {"", std::string(line)};
  return {std::string(label), std::string(number)};
}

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
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

MappedCard cardFromContact(const Contact& c) {
  MappedCard m;
  cards::ClearRecord(m.record);
  cards::CardRecord& r = m.record;
  std::vector<std::string> extras;

  std::string last = oneLine(c.lastName), first = oneLine(c.firstName);
  std::string company = oneLine(c.company);
  const std::string full = oneLine(c.formattedName);
  if (last.empty() && first.empty()) {
    // An organisation's full name is its own, never a person's to split.
    if (c.listByCompany && company.empty())
      company = full;
    else if (c.listByCompany && !full.empty() && full != company)
      extras.push_back("Name: " + full);
    else if (!full.empty() && full != company)
      splitFullName(full, last, first);
    // A phone's entry that is only a number is listed by the number.
    if (full.empty() && company.empty() && !c.phones.empty()) last = oneLine(c.phones[0].number);
  } else if (!full.empty() && full != joinName(first, last) && full != company &&
             full != last + ", " + first) {
    extras.push_back("Name: " + full);  // titles, middle names, another order
  }
  assign(r.LASTNAME, last, "Last name", m.cut);
  assign(r.FIRSTNAME, first, "First name", m.cut);
  assign(r.COMPANY, company, "Company", m.cut);
  r.LISTBYCOMPANY = c.listByCompany || (last.empty() && first.empty() && !company.empty()) ? 1 : 0;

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

  if (!c.categories.empty()) assign(r.CATEGORY, oneLine(c.categories[0]), "Category", m.cut);
  if (c.categories.size() > 1) {
    std::string more;
    for (std::size_t i = 1; i < c.categories.size(); ++i) more += (i > 1 ? ", " : "") + oneLine(c.categories[i]);
    extras.push_back("Categories: " + more);
  }

  std::string contents = withCrLf(base::clip(c.note));
  for (const std::string& e : c.extras) extras.push_back(oneLine(e));
  for (const std::string& e : extras) contents += (contents.empty() ? "" : std::string(kLineBreak)) + e;
  assign(r.CONTENTS, contents, "Contents", m.cut);

  cards::BuildListKeys(r);
  m.listed = !base::isBlank(base::textOf(r.NAMEKEY)) || !base::isBlank(base::textOf(r.COMPANYKEY));
  m.details = c.details;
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
