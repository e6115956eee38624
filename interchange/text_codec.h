// Byte-level text conversions the readers need: the byte order mark, the
// 8-bit Windows character set, and quoted-printable (UTF-8 checks and ASCII
// case are in base/).
#pragma once

#include <string>
#include <string_view>

namespace quillet::interchange {

// `text` without a leading UTF-8 byte order mark.
std::string_view withoutBom(std::string_view text);

// Windows-1252 (a superset of ISO 8859-1's printable range) to UTF-8.
std::string windows1252ToUtf8(std::string_view text);

// Decodes quoted-printable "=XX" escapes; a "=" not followed by two hex
// digits stays as it is.
std::string decodeQuotedPrintable(std::string_view text);

// `text` without leading and trailing blanks, tabs and line breaks.
std::string_view trimmed(std::string_view text);

}  // namespace quillet::interchange
