/*
 * Cuts, pads, trims and changes the case of text held in fixed byte fields. Assignments first find
 * a cut that keeps UTF-8 sequences whole, then copy the kept bytes and fill the rest with blanks.
 * Trimming returns views into the caller's text, so these last no longer than that text. Case
 * changes look up single bytes in a CaseTable and never alter a text's length.
 */
#include "ui/fixed_text.h"

#include <algorithm>
#include <cstring>

namespace quillet::ui {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes a sequence takes when it starts with lead byte `c`; 1 for anything
// that cannot start a multi-byte sequence.
std::size_t sequenceLength(unsigned char c) {
  // C0, C1 and F5 to FF can't start a valid sequence, so they fall through to a length of 1.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  // A byte at the cut that starts a new character means the one before it has ended, so the cut
  // can stay.
  if (!isContinuation(static_cast<unsigned char>(text[maxBytes]))) return maxBytes;
  // The cut would split a sequence only when a lead byte within the last three
  // bytes announces a sequence that reaches past the cut.
  for (std::size_t back = 1; back <= 3 && back <= maxBytes; ++back) {
    const std::size_t start = maxBytes - back;
    const auto c = static_cast<unsigned char>(text[start]);
    if (isContinuation(c)) continue;
    // For "a" followed by C3 A9 and a limit of 2, the byte at the cut is A9. One step back lies
    // C3, whose length 2 reaches past the cut, so the result is 1.
    return sequenceLength(c) > back ? start : maxBytes;
  }
  return maxBytes;
}

void assignFixed(std::span<char> field, std::string_view value) {
  const std::string_view kept = utf8Prefix(value, field.size());
  // The value may be a view into the field itself.
  if (!kept.empty()) std::memmove(field.data(), kept.data(), kept.size());
  // Padding must follow the move: filling first could blank a value that lies in this same field.
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(kept.size()), field.end(), kBlank);
}

std::string fixedText(std::string_view value, std::size_t size) {
  std::string out(size, kBlank);
  assignFixed(out, value);
  return out;
}

void blankFixed(std::span<char> field) { std::fill(field.begin(), field.end(), kBlank); }

std::string_view clip(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlank);
  // An all-blank text gives an empty view that still points into the text, here at its start and
  // in left at its end.
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(kBlank) == std::string_view::npos;
}

// Built on the first call and shared from then on; callers get it as const, so its pairs stay as
// the constructor set them.
const CaseTable& CaseTable::standard() {
  static const CaseTable table;
  return table;
}

// Every byte starts as its own partner in class Other, and the pairs and digits are laid over
// that. For 'C' the partner is 67 - 65 + 97 = 99, which is 'c'.
CaseTable::CaseTable() {
  classes_.fill(Class::Other);
  for (int c = 0; c < 256; ++c) partner_[c] = static_cast<unsigned char>(c);
  for (unsigned char c = 'A'; c <= 'Z'; ++c) setPair(c, static_cast<unsigned char>(c - 'A' + 'a'));
  for (unsigned char c = '0'; c <= '9'; ++c) classes_[c] = Class::Digit;
}

// The argument order matters, as the classes set here decide which byte toUpper changes and which
// toLower changes.
void CaseTable::setPair(unsigned char upper, unsigned char lower) {
  classes_[upper] = Class::Upper;
  classes_[lower] = Class::Lower;
  partner_[upper] = lower;
  partner_[lower] = upper;
}

char CaseTable::toUpper(char c) const {
  // The cast keeps the index within 0 to 255, since char may be signed and bytes from 0x80 up
  // would then be negative.
  const auto b = static_cast<unsigned char>(c);
  return classes_[b] == Class::Lower ? static_cast<char>(partner_[b]) : c;
}

char CaseTable::toLower(char c) const {
  const auto b = static_cast<unsigned char>(c);
  return classes_[b] == Class::Upper ? static_cast<char>(partner_[b]) : c;
}

void upperInPlace(std::span<char> text, const CaseTable& table) {
  for (char& c : text) c = table.toUpper(c);
}

void lowerInPlace(std::span<char> text, const CaseTable& table) {
  for (char& c : text) c = table.toLower(c);
}

std::string upper(std::string_view text, const CaseTable& table) {
  std::string out(text);
  upperInPlace(out, table);
  return out;
}

}  // namespace quillet::ui
