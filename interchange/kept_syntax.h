// A kept property written in the vCard version being written: properties
// are kept as read, from any version, and the versions differ in a few
// syntaxes. Inline data is a "data:" URI in 4.0 and ENCODING=b with the
// TYPE of the data in 3.0; the preferred one is PREF=1 in 4.0 and
// TYPE=pref in 3.0; a single text value leaves ";" unescaped in 4.0 and
// escapes it in 3.0; a 3.0 TEL is text, without "tel:". Anything else is
// written as it was read.
#pragma once

#include "interchange/content_line.h"

namespace quillet::interchange {

enum class VCardVersion { V30, V40 };

ContentLine inVersion(ContentLine line, VCardVersion version);

// A single text value's escapes for the version: "\;" becomes ";" for
// 4.0 and a bare ";" becomes "\;" for 3.0.
std::string singleTextFor(std::string_view value, VCardVersion version);

}  // namespace quillet::interchange
