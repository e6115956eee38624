#include "interchange/card_merge.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/details_union.h"
#include "interchange/phone_labels.h"
#include "interchange/text_codec.h"
#include "locale/collation.h"
#include "locale/phone_layout.h"

namespace quillet::interchange {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// A field's text, a view into the record.
std::string_view text(std::span<const char> field) { return base::clip(base::textOf(field)); }

std::string fullName(const cards::CardRecord& r) {
  return std::string(trimmed(std::string(text(r.FIRSTNAME)) + " " + std::string(text(r.LASTNAME))));
}

// A line for the contents, or, for a phone that did not fit the phone
// field, the phone too, so that past the contents it becomes a TEL.
struct ExtraLine {
  std::string text;
  std::optional<Phone> phone;
};

class PhoneUnion {
 public:
  explicit PhoneUnion(std::string_view region) : region_(region) {}

  // False when the number is one already held.
  bool add(const Phone& p) {
    const std::string key = locale::phoneKey(p.number, region_).value_or(std::string(trimmed(p.number)));
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) return false;
    keys_.push_back(key);
    return true;
  }

 private:
  std::string region_;
  std::vector<std::string> keys_;
};

// The phone lines of every card, each number once: the field's lines while
// they fit, the rest as contents lines.
std::string unitePhones(std::span<const CardAndDetails> cards, std::string_view region,
                        std::vector<ExtraLine>& extras) {
  PhoneUnion seen(region);
  std::string field;
  std::size_t lines = 0;
  for (const CardAndDetails& c : cards) {
    for (std::string_view line : splitLines(text(c.record.PHONES))) {
      if (trimmed(line).empty()) continue;
      const Phone p = phoneFromLine(line);
      if (!seen.add(p)) continue;
      const std::string shown(trimmed(line));
      const std::size_t size = field.size() + (lines ? kLineBreak.size() : 0) + shown.size();
      if (lines < kMaxPhoneLines && size <= sizeof c.record.PHONES) {
        field += (lines++ ? std::string(kLineBreak) : "") + shown;
      } else {
        extras.push_back({(p.label.empty() ? std::string("Phone") : "Phone (" + p.label + ")") + ": " + p.number, p});
      }
    }
  }
  return field;
}

// "TEL;TYPE=work,fax:...", or a label of the user's own in an Apple-style
// group ("merged1.TEL" with "merged1.X-ABLabel").
void appendPhoneProperty(std::vector<std::string>& properties, const Phone& p, int& group) {
  const std::optional<std::vector<std::string>> types = typesFromLabel(p.label);
  if (!types) {
    const std::string item = "merged" + std::to_string(++group);
    properties.push_back(item + ".TEL:" + escapeText(p.number));
    properties.push_back(item + ".X-ABLabel:" + escapeText(p.label));
    return;
  }
  std::string name = "TEL";
  for (std::size_t i = 0; i < types->size(); ++i) (name += i ? "," : ";TYPE=") += (*types)[i];
  properties.push_back(name + ":" + escapeText(p.number));
}

// The kept card's contents, then the lines it lacks, while they fit; the
// first that does not fit and every one after it go to the details.
std::string uniteContents(const std::string& kept, const std::vector<ExtraLine>& extras, std::size_t limit,
                          std::vector<std::string>& properties) {
  std::vector<std::string> held;
  for (std::string_view l : splitLines(kept)) held.emplace_back(base::clip(l));
  std::string contents = kept;
  bool full = false;
  int group = 0;
  for (const ExtraLine& e : extras) {
    if (std::find(held.begin(), held.end(), e.text) != held.end()) continue;
    held.push_back(e.text);
    const std::size_t size = contents.size() + (contents.empty() ? 0 : kLineBreak.size()) + e.text.size();
    full = full || size > limit;
    if (!full) {
      contents += (contents.empty() ? "" : std::string(kLineBreak)) + e.text;
    } else if (e.phone) {
      appendPhoneProperty(properties, *e.phone, group);
    } else {
      properties.push_back("NOTE:" + escapeText(e.text));
    }
  }
  return contents;
}

}  // namespace

CardAndDetails mergeCards(std::span<const CardAndDetails> cards, const locale::Collation& collation,
                          std::string_view region) {
  CardAndDetails out = cards[0];
  cards::CardRecord& r = out.record;
  const auto others = cards.subspan(1);
  std::vector<ExtraLine> extras;

  // Names and company: the kept card's; a blank one is filled, and one
  // that differs in its letters is told in the contents.
  const bool named = !fullName(r).empty();
  for (const CardAndDetails& o : others) {
    const std::string name = fullName(o.record), company(text(o.record.COMPANY));
    if (!named && !name.empty() && fullName(r).empty()) {
      base::assignFixed(r.LASTNAME, text(o.record.LASTNAME));
      base::assignFixed(r.FIRSTNAME, text(o.record.FIRSTNAME));
    } else if (!name.empty() && collation.comparePrimary(name, fullName(r)) != 0) {
      extras.push_back({"Name: " + name, std::nullopt});
    }
    if (text(r.COMPANY).empty() && !company.empty()) {
      base::assignFixed(r.COMPANY, company);
      r.LISTBYCOMPANY = o.record.LISTBYCOMPANY;
    } else if (!company.empty() && collation.comparePrimary(company, text(r.COMPANY)) != 0) {
      extras.push_back({"Company: " + company, std::nullopt});
    }
  }

  base::assignFixed(r.PHONES, unitePhones(cards, region, extras));

  std::vector<std::string> categories;
  for (const CardAndDetails& o : others) {
    const std::string category(text(o.record.CATEGORY));
    if (category.empty() || category == text(r.CATEGORY)) continue;
    if (text(r.CATEGORY).empty()) {
      base::assignFixed(r.CATEGORY, category);
    } else if (std::find(categories.begin(), categories.end(), category) == categories.end()) {
      categories.push_back(category);
    }
  }
  if (!categories.empty()) {
    std::string line = "Categories: ";
    for (std::size_t i = 0; i < categories.size(); ++i) line += (i ? ", " : "") + categories[i];
    extras.push_back({line, std::nullopt});
  }

  // The others' own lines come before what the merge writes about them.
  std::vector<ExtraLine> lines;
  for (const CardAndDetails& o : others)
    for (std::string_view l : splitLines(text(o.record.CONTENTS)))
      if (!trimmed(l).empty()) lines.push_back({std::string(base::clip(l)), std::nullopt});
  lines.insert(lines.end(), extras.begin(), extras.end());

  std::vector<cards::CardDetails> otherDetails;
  for (const CardAndDetails& o : others) otherDetails.push_back(o.details);
  out.details = detailsUnion(cards[0].details, otherDetails);
  base::assignFixed(r.CONTENTS, uniteContents(std::string(text(r.CONTENTS)), lines, sizeof r.CONTENTS, out.details.properties));
  cards::BuildListKeys(r);
  return out;
}

}  // namespace quillet::interchange
