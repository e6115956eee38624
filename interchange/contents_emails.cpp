/*
 * Finds e-mail addresses in a card's free text, line by line. contentsEmails takes a line that is
 * itself an address, or else splits it at ": ": typeOf cuts the bracketed type off the label,
 * isEmailLabel judges what is left, and addressOf strips the value down to the address.
 * looksLikeAddress has the last word on both paths. The helpers work on views into the contents,
 * and text is copied for the results.
 */
#include "interchange/contents_emails.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "interchange/card_mapping.h"
#include "interchange/text_codec.h"

namespace quillet::interchange {

namespace {

// "Email", "E-mail", "E-mail Address", "E-mail 2 Address" (Outlook's
// columns), each in any case.
bool isEmailLabel(std::string_view label) {
  std::string words = base::lowerAscii(label);
  std::erase(words, '-');
  // "E-mail 2 Address" is "email 2 address" by now; once "email", the blank and the digits are
  // gone, " address" is left and accepted.
  std::string_view w = words;
  if (!w.starts_with("email")) return false;
  w.remove_prefix(5);
  if (w.starts_with(' ') && w.size() > 1 && w[1] >= '0' && w[1] <= '9') {
    w.remove_prefix(1);
    while (!w.empty() && w.front() >= '0' && w.front() <= '9') w.remove_prefix(1);
  }
  return w.empty() || w == " address";
}

struct Labelled {
  std::string_view label;  // before ": "
  std::string_view value;
};

std::optional<Labelled> labelled(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  return Labelled{line.substr(0, colon), trimmed(line.substr(colon + 2))};
}

// The address of a labelled line's value: "mailto:" dropped, and of
// "Anna <anna@example.org>" the part in brackets.
std::string_view addressOf(std::string_view value) {
  if (value.size() > 7 && base::equalsIgnoringCase(value.substr(0, 7), "mailto:")) value.remove_prefix(7);
  // The last "<" counts, so a display name may hold one itself.
  const std::size_t open = value.rfind('<');
  if (open != std::string_view::npos && value.back() == '>')
    value = value.substr(open + 1, value.size() - open - 2);
  return trimmed(value);
}

// "Email (Home)" gives "Home"; Google's starred "* Home" its plain form.
std::string typeOf(std::string_view& label) {
  std::string_view type;
  const std::size_t open = label.find(" (");
  if (open != std::string_view::npos && label.back() == ')') {
    // In "Email (Home)" the match is at 5 of 12 characters, so 4 are taken from position 7. The
    // caller's label is then cut to "Email".
    type = label.substr(open + 2, label.size() - open - 3);
    label = label.substr(0, open);
  }
  while (!type.empty() && (type.front() == '*' || type.front() == ' ')) type.remove_prefix(1);
  return std::string(trimmed(type));
}

bool domainLabelChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up belong to UTF-8 sequences, so domains with non-ASCII letters pass.
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool looksLikeAddress(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
  for (char c : local)
    if (static_cast<unsigned char>(c) <= ' ' || std::string_view("<>()[],;:\"\\").find(c) != std::string_view::npos)
      return false;
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
  // Labels of letters, digits and hyphens, at least two of them.
  std::size_t labels = 0;
  for (std::size_t start = 0;;) {
    const std::size_t dot = domain.find('.', start);
    // Without a further dot the rest is the last label. An empty one, as in "a@" or "a@b..org", is
    // refused below.
    const std::string_view part = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.front() == '-' || part.back() == '-' || !std::all_of(part.begin(), part.end(), domainLabelChar))
      return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // "anna@localhost" has one label and fails here.
  return labels >= 2;
}

std::vector<ContentsEmail> contentsEmails(std::string_view contents) {
  std::vector<ContentsEmail> out;
  const auto add = [&](std::string_view address, std::string label) {
    // The first line with an address wins along with its label, even if that label is empty and a
    // later line has one.
    for (const ContentsEmail& e : out)
      if (base::equalsIgnoringCase(e.address, address)) return;
    out.push_back({std::string(address), std::move(label)});
  };
  for (std::string_view raw : splitLines(contents)) {
    const std::string_view line = trimmed(raw);
    if (looksLikeAddress(line)) {
      add(line, "");
      continue;
    }
    std::optional<Labelled> l = labelled(line);
    if (!l) continue;
    // Has to run before isEmailLabel, which would refuse "Email (Home)": typeOf shortens the label
    // in place.
    std::string type = typeOf(l->label);
    if (!isEmailLabel(l->label)) continue;
    const std::string_view address = addressOf(l->value);
    if (looksLikeAddress(address)) add(address, std::move(type));
  }
  return out;
}

}  // namespace quillet::interchange
