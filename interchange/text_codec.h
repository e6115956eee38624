// Byte-level text conversions the readers need: UTF-8 checks, the byte
// order mark, the 8-bit Windows character set, and quoted-printable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::interchange {

// Offset of the first byte that is not part of a well-formed UTF-8 sequence
// (overlong forms, surrogates and values above U+10FFFF included), or none.
std::optional<std::size_t> invalidUtf8At(std::string_view text);

// `text` without a leading UTF-8 byte order mark.
std::string_view withoutBom(std::string_view text);

// Windows-1252 (a superset of ISO 8859-1's printable range) to UTF-8.
std::string windows1252ToUtf8(std::string_view text);

// Decodes quoted-printable "=XX" escapes; a "=" not followed by two hex
// digits stays as it is.
std::string decodeQuotedPrintable(std::string_view text);

// ASCII lower case.
std::string lowerAscii(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// `text` without leading and trailing blanks, tabs and line breaks.
std::string_view trimmed(std::string_view text);

}  // namespace quillet::interchange
