/*
 * Converts between vCard TEL types, label words and phone lines, with one table deciding the words
 * and their order. labelFromTypes builds a label from types, and typesFromLabel accepts a label
 * just when labelFromTypes would give it back, so the two have to change together. phoneLine and
 * phoneFromLine hold to a similar round trip for whole lines.
 */
#include "interchange/phone_labels.h"

#include <array>
#include <utility>

#include "base/ascii.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

struct Kind {
  std::string_view type;  // lower case, as written
  std::string_view word;  // in labels
  bool place;
};

// The order here is the order of words in a label, so moving an entry can change labels and which
// of them typesFromLabel accepts. A word must hold no blank, since typesFromLabel splits at
// blanks.
constexpr std::array<Kind, 12> kKinds = {{
    {"home", "Home", true},
    {"work", "Work", true},
    {"other", "Other", true},
    {"main", "Main", false},
    {"cell", "Mobile", false},
    {"iphone", "iPhone", false},
    {"car", "Car", false},
    {"fax", "Fax", false},
    {"pager", "Pager", false},
    {"text", "Text", false},
    {"video", "Video", false},
    {"textphone", "Textphone", false},
}};

const Kind* kindOfType(std::string_view type) {
  for (const Kind& k : kKinds)
    if (base::equalsIgnoringCase(k.type, type)) return &k;
  return nullptr;
}

bool saysNothing(std::string_view type) {
  const std::string t = base::lowerAscii(type);
  return t.empty() || t == "voice" || t == "pref" || t == "internet" || t.starts_with("x-") ||
         t == "msg" || t == "bbs" || t == "modem" || t == "isdn" || t == "pcs";
}

void appendWord(std::string& label, std::string_view word) {
  if (word.empty()) return;  // a type of blanks says nothing (and no word would end the search below)
  // A type given twice ("TYPE=cell;TYPE=CELL") counts once.
  std::size_t at = 0;
  // The match has to be a whole word: "phone" inside "Textphone" does not count, and the search
  // goes on behind it.
  while ((at = label.find(word, at)) != std::string::npos) {
    const std::size_t end = at + word.size();
    if ((at == 0 || label[at - 1] == ' ') && (end == label.size() || label[end] == ' ')) return;
    at = end;
  }
  if (!label.empty()) label += ' ';
  label += word;
}

}  // namespace

std::string labelFromTypes(const std::vector<std::string>& types) {
  std::string label;
  for (bool place : {true, false})
    for (const Kind& k : kKinds)
      for (const std::string& t : types)
        if (k.place == place && base::equalsIgnoringCase(k.type, t)) appendWord(label, k.word);
  // Unknown types follow the known words, in the order given.
  for (const std::string& t : types)
    if (!kindOfType(t) && !saysNothing(t)) appendWord(label, trimmed(t));
  return label;
}

std::optional<std::vector<std::string>> typesFromLabel(std::string_view label) {
  if (label.empty()) return std::vector<std::string>{};
  std::vector<std::string> types;
  std::size_t start = 0;
  // The bound includes the size so that a blank at the end yields one more, empty word, which
  // matches no kind and so refuses the label.
  while (start <= label.size()) {
    std::size_t end = label.find(' ', start);
    if (end == std::string_view::npos) end = label.size();
    const Kind* k = nullptr;
    for (const Kind& kind : kKinds)
      if (kind.word == label.substr(start, end - start)) k = &kind;
    if (k == nullptr) return std::nullopt;
    types.emplace_back(k->type);
    start = end + 1;
  }
  // "Fax Work" and "Work Work" are refused here, since their types read back as "Work Fax" and
  // "Work".
  if (labelFromTypes(types) != label) return std::nullopt;
  return types;
}

std::string labelFromAppleLabel(std::string_view value) {
  value = trimmed(value);
  if (!value.starts_with("_$!<") || !value.ends_with(">!$_")) return std::string(value);
  // Eight is the four characters in front plus the four behind; the two marks can't overlap, so
  // the value is long enough.
  value = value.substr(4, value.size() - 8);
  constexpr std::pair<std::string_view, std::string_view> kBuiltIn[] = {
      {"HomeFAX", "Home Fax"}, {"WorkFAX", "Work Fax"}, {"OtherFAX", "Other Fax"},
      {"HomePage", "Home Page"}};
  for (const auto& [name, label] : kBuiltIn)
    if (value == name) return std::string(label);
  return std::string(value);
}

std::string phoneLine(const Phone& p) {
  return p.label.empty() ? p.number : p.label + ": " + p.number;
}

Phone phoneFromLine(std::string_view line) {
  line = trimmed(line);
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return {"", std::string(line)};
  const std::string_view label = line.substr(0, colon), number = line.substr(colon + 2);
  // Only the exact form: what phoneLine writes gives the same line back.
  if (label.empty() || label.find_first_of("0123456789") != std::string_view::npos || trimmed(label) != label ||
      trimmed(number) != number)
    return {"", std::string(line)};
  return {std::string(label), std::string(number)};
}

}  // namespace quillet::interchange
