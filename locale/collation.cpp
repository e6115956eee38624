/*
 * Orders texts with two ICU collators made for one locale, one of tertiary strength for the full
 * order and one of primary strength for letters alone. Texts are clipped first, then compared
 * directly or turned into key bytes. compare() and sortKey() must give the same order, and
 * comparePrimary() and primaryKey() the same equality, so a change to one half of a pair has to be
 * matched in the other.
 */
#include "locale/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/fixed_text.h"
#include "locale/user_locale.h"

namespace quillet::locale {
namespace {

std::unique_ptr<icu::Collator> makeCollator(const std::string& localeId, icu::Collator::ECollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = localeId.empty() ? icu::Locale::getRoot() : icu::Locale::createFromName(localeId.c_str());
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !collator) {
    // ICU calls return at once when handed a failing status, so it is cleared before the root
    // order is tried.
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (U_FAILURE(status) || !collator) throw std::runtime_error("no collation data (ICU)");
  collator->setStrength(strength);
  // Latin first, as the letter bar's A to Z: names in other scripts follow
  // Z in every locale, in that locale's order among themselves.
  const int32_t latinFirst[] = {USCRIPT_LATIN};
  collator->setReorderCodes(latinFirst, 1, status);
  if (U_FAILURE(status)) throw std::runtime_error("no script reordering (ICU)");
  return collator;
}

int compareWith(const icu::Collator& collator, std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator.compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                  icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  // A failed comparison counts as equal; in compare() the bytes then decide.
  if (U_FAILURE(status)) return 0;
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace

struct Collation::Collators {
  std::unique_ptr<icu::Collator> full;
  std::unique_ptr<icu::Collator> primary;
};

Collation::Collation(const std::string& localeId)
    : collators_(new Collators{makeCollator(localeId, icu::Collator::TERTIARY),
                               makeCollator(localeId, icu::Collator::PRIMARY)}) {}

// Defined here because unique_ptr can delete Collators only where the type is complete.
Collation::~Collation() = default;

int Collation::compare(std::string_view a, std::string_view b) const {
  a = base::clip(a);
  b = base::clip(b);
  // Different bytes can collate as equal: "é" as one code point (C3 A9) and as "e" with a
  // combining accent (65 CC 81). The bytes then put the second first, since 65 is below C3.
  if (const int c = compareWith(*collators_->full, a, b); c != 0) return c;
  const std::size_t common = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  const int bytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string Collation::sortKey(std::string_view text) const {
  text = base::clip(text);
  const icu::UnicodeString utf16 =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // ICU's key ends in its one zero byte; the text's bytes after it break
  // ties as compare() does, shorter texts first.
  std::string key(64 + 2 * text.size(), '\0');
  // The buffer is a first guess, 84 bytes for a 10-byte text. getSortKey returns the length it
  // needs, terminator included, so a larger result means growing the buffer and asking again.
  int32_t n = collators_->full->getSortKey(utf16, reinterpret_cast<uint8_t*>(key.data()),
                                           static_cast<int32_t>(key.size()));
  if (n > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(n));
    n = collators_->full->getSortKey(utf16, reinterpret_cast<uint8_t*>(key.data()), n);
  }
  // A result of 0 means ICU made no key; one zero byte is kept so that the text's bytes still
  // follow a terminator.
  key.resize(n > 0 ? static_cast<std::size_t>(n) : 1);
  key.back() = '\0';
  key.append(text);
  return key;
}

int Collation::comparePrimary(std::string_view a, std::string_view b) const {
  return compareWith(*collators_->primary, base::clip(a), base::clip(b));
}

std::string Collation::primaryKey(std::string_view text) const {
  text = base::clip(text);
  const icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const icu::Collator& c = *collators_->primary;
  // The call without a buffer only measures. Should it return 0, the one zero byte made here is
  // dropped below and the key is empty.
  std::string key(static_cast<std::size_t>(std::max<int32_t>(c.getSortKey(u, nullptr, 0), 1)), '\0');
  c.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (!key.empty() && key.back() == '\0') key.pop_back();  // ICU's terminator
  return key;
}

const Collation& userCollation() {
  // Should the constructor throw, the static stays unmade and the next call tries again.
  static const Collation collation(userLocale().collation);
  return collation;
}

}  // namespace quillet::locale
