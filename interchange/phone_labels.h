// Phone line labels and vCard TEL types, both ways.
//
// Known types have a display word ("cell" is "Mobile"); a label is the place
// words first (Home, Work, Other), then the device words, in table order:
// TYPE=work,fax reads as "Work Fax" and "Work Fax" writes as TYPE=work,fax.
// Any other label has no types; the writer gives it an Apple-style group
// label ("item1.TEL" with "item1.X-ABLabel:Office"), read back as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/contact.h"

namespace quillet::interchange {

// A phone as a line of the card's phones: "Work Fax: 555-0100", or the
// number alone without a label.
std::string phoneLine(const Phone& phone);
// The reverse: a line "Label: number" whose label holds no digit.
Phone phoneFromLine(std::string_view line);

// The label for a TEL's types; "voice", "pref", "internet" and "x-" types
// say nothing a label needs and are left out.
std::string labelFromTypes(const std::vector<std::string>& types);

// The TYPE values that read back as `label` (none for an empty label), or
// nothing when the label is not made of the known words.
std::optional<std::vector<std::string>> typesFromLabel(std::string_view label);

// A label from an Apple-style "X-ABLabel" value: "_$!<Mobile>!$_" is
// "Mobile", "_$!<HomeFAX>!$_" is "Home Fax", a custom label stays.
std::string labelFromAppleLabel(std::string_view value);

}  // namespace quillet::interchange
