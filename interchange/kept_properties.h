// A card's kept vCard properties: the content lines of its details, read
// back for the mapping and the writer.
//
// A kept property that the card shows (an e-mail as a contents line, a
// TEL as a phone line, N and FN as the names) is written back as it was
// read while the card still shows it. One marked hidden did not fit the
// card (its line was past the 400 bytes of the contents) and is written
// back as it stands, as is any property the card has no place for (PHOTO,
// X- extensions, parameters of its own).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_details.h"
#include "interchange/content_line.h"
#include "interchange/property_lines.h"

namespace quillet::interchange {

// The parameter that marks a kept property the card does not show.
inline constexpr std::string_view kHiddenParameter = "X-QUILLET-HIDDEN";

struct KeptProperty {
  ContentLine line;
  bool hidden = false;
};

class KeptProperties {
 public:
  explicit KeptProperties(const std::vector<std::string>& lines);

  const std::vector<KeptProperty>& properties() const { return properties_; }
  const GroupLabels& labels() const { return labels_; }
  // The contents line property `i` shows beyond its field, if any:
  // "Email (Home): ...", "Name: <FN>", "Department: ...", "Phone (Work): ...".
  std::optional<std::string> shownLine(std::size_t i) const;
  // Kept TEL `i` as the card's phone, and its phone line "Work: 555-0100".
  Phone phone(std::size_t i) const;
  std::string phoneLine(std::size_t i) const;

 private:
  std::vector<KeptProperty> properties_;
  GroupLabels labels_;
};

// `line` with the hidden mark, once.
std::string hiddenLine(const ContentLine& line);
bool isHidden(const ContentLine& line);

// The kept line of a property read from a file: its value as decoded
// (quoted-printable and character set undone), those parameters dropped.
std::string keptLine(const ContentLine& read, std::string_view decodedValue);

// The family and given names of an N value, the company of an ORG, and
// the further parts joined by ", ".
std::string valuePart(std::string_view value, std::size_t index);
std::string partsFrom(std::string_view value, std::size_t index);

}  // namespace quillet::interchange
