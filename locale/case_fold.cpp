#include "locale/case_fold.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "locale/user_locale.h"

namespace quillet::locale {
namespace {

// The folded text of a UTF-8 text, with the byte range in the original of
// the character each folded code unit came from.
struct Folded {
  icu::UnicodeString text;
  std::vector<std::size_t> from, to;  // per code unit of `text`
};

Folded fold(std::string_view utf8) {
  Folded out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    if (bytes[i] < 0x80) {  // ASCII folds to itself but for A-Z
      const uint8_t b = bytes[i++];
      out.text.append(static_cast<UChar>(base::asciiLower(static_cast<char>(b))));
      out.from.push_back(static_cast<std::size_t>(start));
      out.to.push_back(static_cast<std::size_t>(i));
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;  // a byte that is no UTF-8 (never stored by the program)
    icu::UnicodeString one(c);
    one.foldCase(U_FOLD_CASE_DEFAULT);
    out.text.append(one);
    for (int32_t k = 0; k < one.length(); ++k) {
      out.from.push_back(static_cast<std::size_t>(start));
      out.to.push_back(static_cast<std::size_t>(i));
    }
  }
  return out;
}

icu::Locale ctypeLocale() {
  const std::string& id = userLocale().ctype;
  return id.empty() ? icu::Locale::getRoot() : icu::Locale::createFromName(id.c_str());
}

}  // namespace

std::optional<ByteSpan> findIgnoringCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  const Folded haystack = fold(text);
  const Folded wanted = fold(needle);
  const int32_t at = haystack.text.indexOf(wanted.text);
  if (at < 0) return std::nullopt;
  const auto last = static_cast<std::size_t>(at + wanted.text.length() - 1);
  const std::size_t start = haystack.from[static_cast<std::size_t>(at)];
  return ByteSpan{start, haystack.to[last] - start};
}

std::string upperCase(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toUpper(ctypeLocale());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::size_t characterPrefixLength(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(ctypeLocale(), status));
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status) || !characters) {
    utext_close(utext);
    // Without break data: the last code point boundary.
    return base::utf8PrefixLength(text, maxBytes);
  }
  characters->setText(utext, status);
  // Native indexes of a UTF-8 UText are byte offsets.
  int32_t boundary = characters->preceding(static_cast<int32_t>(maxBytes) + 1);
  utext_close(utext);
  return boundary == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(boundary);
}

}  // namespace quillet::locale
