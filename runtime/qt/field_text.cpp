/*
 * Carries text between a bound variable and an entry, and steers what can be typed on the way.
 * shownText() formats the value through the picture and storeTyped() reads it back, while
 * ByteLimitValidator keeps plain entries within the limit from typingLimit(). Date and time
 * pictures get a mask from inputMask(); for them endMaskedField() and placeMaskedDigit() edit the
 * shown text and cursor in place, position by position along the picture. The index functions
 * translate between field bytes and UTF-16 units.
 */
#include "runtime/qt/field_text.h"

#include <algorithm>

#include "ui/fixed_text.h"

namespace quillet::runtime::qt {

// With a limit of 5, typing "é" after "abcd" makes 6 bytes, so the "é" is removed and `full_`
// becomes 4. A following "x" would fit in 5 bytes but is refused too, until the text drops below 4
// bytes or reset() is called.
QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
  std::size_t bytes = std::size_t(input.toUtf8().size());
  if (full_ && bytes < *full_) full_.reset();
  const std::size_t room = full_ ? std::min(*full_, bytes_) : bytes_;
  if (bytes <= room) return Acceptable;
  // What was typed or pasted ends at the cursor: keep as much of it as fits,
  // whole characters only, and everything around it.
  int at = std::min(pos, int(input.size()));
  while (bytes > room && at > 0) {
    // A surrogate pair is one character in two UTF-16 units and has to go as a whole.
    int units = at >= 2 && input.at(at - 1).isLowSurrogate() && input.at(at - 2).isHighSurrogate() ? 2 : 1;
    bytes -= std::size_t(input.mid(at - units, units).toUtf8().size());
    at -= units;
  }
  // Everything before the cursor is used up and the text after it is still too long, so the whole
  // change is rejected.
  if (bytes > room) return Invalid;
  input.remove(at, pos - at);
  pos = at;
  full_ = bytes;
  return Acceptable;
}

ui::Picture controlPicture(const std::string& picture, const Binding& binding) {
  if (auto parsed = ui::parsePicture(picture)) return *parsed;
  ui::Picture text;
  text.kind = ui::PictureKind::Text;
  // Without a readable picture, a binding that is not text gets 20 characters.
  text.length = binding.kind() == Binding::Kind::Text ? binding.size() : 20;
  return text;
}

// A picture of 10 characters over a text field of 6 bytes gives 6; for other bindings the
// picture's length alone counts.
std::size_t typingLimit(const ui::Picture& picture, const Binding& binding) {
  std::size_t limit = picture.length;
  if (binding.kind() == Binding::Kind::Text && binding.size() < limit) limit = binding.size();
  return limit;
}

std::string shownText(const Binding& binding, const ui::Picture& picture) {
  std::string text = binding.isNumber() ? ui::FORMAT(binding.number(), picture)
                                        : ui::FORMAT(binding.text(), picture);
  // Masked pictures keep their blanks: they are digit places.
  if (picture.kind == ui::PictureKind::Date || picture.kind == ui::PictureKind::Time) return text;
  return std::string(ui::clip(text));
}

void storeTyped(const Binding& binding, const ui::Picture& picture, const std::string& text) {
  // A number behind a text picture is not parsed here: its text goes to the binding as typed.
  if (binding.isNumber() && picture.kind != ui::PictureKind::Text)
    binding.setNumber(ui::DEFORMAT(text, picture));
  else
    binding.store(text);
}

namespace {

// Bytes of the character starting at `i`, and how many UTF-16 units it takes.
int characterBytes(const QString& text, int i, int breakBytes, int& units) {
  units = 1;
  char16_t c = text.at(i).unicode();
  if (c == u'\n') return breakBytes;
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
    units = 2;
    return 4;
  }
  // A surrogate without its partner also counts 3, the UTF-8 size of the replacement character Qt
  // writes for it.
  return 3;
}

}  // namespace

int textIndexAt(const QString& text, int bytes, int breakBytes) {
  int i = 0, used = 0;
  while (i < text.size()) {
    int units = 1;
    int size = characterBytes(text, i, breakBytes, units);
    // In "aøb", byte offset 2 falls inside "ø": 1 + 2 exceeds 2, so the index stays at 1.
    if (used + size > bytes) break;
    used += size;
    i += units;
  }
  return i;
}

int fieldBytesBefore(const QString& text, int index, int breakBytes) {
  int used = 0;
  for (int i = 0; i < index && i < text.size();) {
    int units = 1;
    used += characterBytes(text, i, breakBytes, units);
    i += units;
  }
  return used;
}

bool endMaskedField(const ui::Picture& picture, std::string& shown, int& cursor, char typed) {
  const auto& positions = picture.positions;
  const auto at = std::size_t(cursor);
  // The cursor must stand inside a field, with a place of the same kind on each side. After a
  // completed field, or at the start of one, the key is left to the mask.
  if (at == 0 || at >= positions.size() || shown.size() < positions.size() || !positions[at].isDigit() ||
      !positions[at - 1].isDigit() || positions[at - 1].kind != positions[at].kind)
    return false;
  // The field around the cursor, and the separator that closes it.
  std::size_t first = at, end = at;
  while (first > 0 && positions[first - 1].kind == positions[at].kind) --first;
  while (end < positions.size() && positions[end].kind == positions[at].kind) ++end;
  if (end >= positions.size() || positions[end].isDigit() || positions[end].character != typed) return false;
  std::string digits;
  for (std::size_t i = first; i < at; ++i)
    if (shown[i] >= '0' && shown[i] <= '9') digits += shown[i];
  if (digits.empty()) return false;
  // For "1" typed in a two-place month and then "/", `fill` is 1: the first place takes the
  // picture's character, the second the "1", and the cursor moves from 1 to 3.
  for (std::size_t i = first, fill = end - first - digits.size(); i < end; ++i)
    shown[i] = i - first < fill ? positions[i].character : digits[i - first - fill];
  cursor = int(end) + 1;
  return true;
}

namespace {

// The largest value of a date or time field; 0 for a field without one.
int fieldLimit(ui::PositionKind kind) {
  switch (kind) {
    case ui::PositionKind::Month: return 12;
    case ui::PositionKind::Day: return 31;
    case ui::PositionKind::Hour: return 23;
    case ui::PositionKind::Minute: return 59;
    default: return 0;
  }
}

}  // namespace

// In an hour field "9" cannot come first, since 90 exceeds 23, so it lands in the second place and
// the cursor goes past the separator. In a month holding "1", typing "3" would give 13: the "1"
// moves to the second place and the "3" is carried into the day.
bool placeMaskedDigit(const ui::Picture& picture, std::string& shown, int& cursor, char digit) {
  const auto& positions = picture.positions;
  auto at = std::size_t(std::max(cursor, 0));
  if (at < positions.size() && !positions[at].isDigit()) ++at;  // typed on a separator
  if (at >= positions.size() || shown.size() < positions.size()) return false;
  const ui::PositionKind kind = positions[at].kind;
  const int limit = fieldLimit(kind);
  // Fields without a limit here, such as a year, leave the digit to the mask.
  if (limit == 0) return false;
  std::size_t first = at, end = at;
  while (first > 0 && positions[first - 1].kind == kind) --first;
  while (end < positions.size() && positions[end].kind == kind) ++end;
  if (end - first != 2) return false;
  const int typed = digit - '0';
  std::string held;  // the digits that complete the field
  if (at == first && typed * 10 > limit) {
    held = std::string(1, digit);
  } else if (at == first + 1 && shown[first] >= '0' && shown[first] <= '9' &&
             (shown[first] - '0') * 10 + typed > limit) {
    held = std::string(1, shown[first]);
  } else {
    return false;
  }
  const std::size_t next = end + 1;  // past the separator
  const bool carried = held.front() != digit || at != first;
  if (carried && next >= positions.size()) return true;  // the last field is full: refused
  shown[first] = positions[first].character;
  shown[first + 1] = held.front();
  cursor = int(std::min(next, positions.size()));
  // The carried digit may complete the next field at once, as "4" does for a day because 40
  // exceeds 31. Otherwise it is written as that field's first digit and the cursor stands after
  // it.
  if (carried && !placeMaskedDigit(picture, shown, cursor, digit)) {
    shown[next] = digit;
    cursor = int(next) + 1;
  }
  return true;
}

std::string unreadableReason(const ui::Picture& picture, const std::string& text) {
  if (picture.kind != ui::PictureKind::Date && picture.kind != ui::PictureKind::Time) return {};
  // A result of -1 is taken as text that does not read as a value.
  if (ui::DEFORMAT(text, picture) != -1) return {};
  if (picture.kind == ui::PictureKind::Date)
    return "\"" + text + "\" is not a date.|Type the month, the day and the year, for example 12/31/97.";
  return "\"" + text + "\" is not a time.|Type the hours from 0 to 23 and the minutes, for example 9:30 or 17:45.";
}

QString inputMask(const ui::Picture& picture) {
  if (picture.kind != ui::PictureKind::Date && picture.kind != ui::PictureKind::Time) return {};
  QString mask;
  for (const ui::PicturePosition& p : picture.positions) {
    if (p.isDigit()) {
      mask += QLatin1Char('0');
    } else {
      // The backslash makes the separator literal, even when the character has a meaning of its
      // own in a Qt mask.
      mask += QLatin1Char('\\');
      mask += QLatin1Char(p.character);
    }
  }
  // The part after the semicolon makes a blank the sign for an empty place.
  return mask + QStringLiteral("; ");
}

}  // namespace quillet::runtime::qt
