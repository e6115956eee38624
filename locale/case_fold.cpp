#include "locale/case_fold.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "locale/user_locale.h"

namespace quillet::locale {
namespace {

// Appends the full case folding of `c` ("ß" -> "ss") to `out`.
void appendFolding(UChar32 c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char32_t>(base::asciiLower(static_cast<char>(c))));
    return;
  }
  UChar one[2], folded[8];
  int32_t length = 0;
  U16_APPEND_UNSAFE(one, length, c);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strFoldCase(folded, 8, one, length, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    out.push_back(static_cast<char32_t>(c));
    return;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 f;
    U16_NEXT(folded, i, n, f);
    out.push_back(static_cast<char32_t>(f));
  }
}

bool isAscii(std::string_view text) {
  for (const char b : text)
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  return true;
}

icu::Locale ctypeLocale() {
  const std::string& id = userLocale().ctype;
  return id.empty() ? icu::Locale::getRoot() : icu::Locale::createFromName(id.c_str());
}

}  // namespace

CaseFoldSearch::CaseFoldSearch(std::string_view needle) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(needle.data());
  const auto length = static_cast<int32_t>(needle.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    appendFolding(c < 0 ? 0xFFFD : c, folded_);
  }
  asciiOnly_ = std::all_of(folded_.begin(), folded_.end(), [](char32_t c) { return c < 0x80; });
  if (asciiOnly_)
    for (const char32_t c : folded_) asciiFolded_.push_back(static_cast<char>(c));
}

std::optional<ByteSpan> CaseFoldSearch::in(std::string_view text) const {
  if (folded_.empty()) return std::nullopt;
  // One program thread searches: the scratch texts keep their room from
  // field to field.
  if (isAscii(text)) {
    // ASCII folds to ASCII, byte for byte: only an ASCII folding can match.
    if (!asciiOnly_) return std::nullopt;
    static thread_local std::string lowered;
    lowered.assign(text);
    for (char& b : lowered) b = base::asciiLower(b);
    const std::size_t at = lowered.find(asciiFolded_);
    if (at == std::string::npos) return std::nullopt;
    return ByteSpan{at, asciiFolded_.size()};
  }
  // The folded text, with the byte range in `text` of the character each
  // folded code point came from.
  static thread_local std::u32string haystack;
  static thread_local std::vector<std::size_t> from, to;
  haystack.clear();
  from.clear();
  to.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    appendFolding(c < 0 ? 0xFFFD : c, haystack);  // a byte that is no UTF-8 (never stored by the program)
    from.resize(haystack.size(), static_cast<std::size_t>(start));
    to.resize(haystack.size(), static_cast<std::size_t>(i));
  }
  const std::size_t at = std::u32string_view(haystack).find(folded_);
  if (at == std::u32string_view::npos) return std::nullopt;
  const std::size_t last = at + folded_.size() - 1;
  return ByteSpan{from[at], to[last] - from[at]};
}

std::optional<ByteSpan> findIgnoringCase(std::string_view text, std::string_view needle) {
  return CaseFoldSearch(needle).in(text);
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
