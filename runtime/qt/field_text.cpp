/*
 * Carries a value between its bound variable and the text of an entry, and positions between field
 * bytes and UTF-16 units. The picture steers both directions: it formats the value for display,
 * reads typed text back and sets how much may be typed. The validator applies that limit while the
 * user types, by trimming the input in place.
 */
#include "runtime/qt/field_text.h"

#include <algorithm>

#include "base/fixed_text.h"

namespace quillet::runtime::qt {

// With room for 4 bytes, typing "ø" after "abc" makes 5: the "ø" is taken out again, leaving 3
// bytes, and the entry is full at 3. A "d" typed next would fit in 4 but is dropped too, until a
// deletion brings the text below 3.
QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
  std::size_t bytes = std::size_t(input.toUtf8().size());
  if (full_ && bytes < *full_) full_.reset();
  const std::size_t room = full_ ? std::min(*full_, bytes_) : bytes_;
  if (bytes <= room) return Acceptable;
  // What was typed or pasted ends at the cursor: keep as much of it as fits,
  // whole characters only, and everything around it.
  int at = std::min(pos, int(input.size()));
  while (bytes > room && at > 0) {
    // A surrogate pair goes as one character, since half of one is not valid text.
    int units = at >= 2 && input.at(at - 1).isLowSurrogate() && input.at(at - 2).isHighSurrogate() ? 2 : 1;
    bytes -= std::size_t(input.mid(at - units, units).toUtf8().size());
    at -= units;
  }
  // The text after the cursor alone is too long, so the whole change is refused.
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
  // A bound field that is not text has no length to go by and gets 20.
  text.length = binding.kind() == Binding::Kind::Text ? binding.size() : 20;
  return text;
}

std::size_t typingLimit(const ui::Picture& picture, const Binding& binding) {
  std::size_t limit = picture.typedLength();
  if (binding.kind() == Binding::Kind::Text && binding.size() < limit) limit = binding.size();
  return limit;
}

std::string shownText(const Binding& binding, const ui::Picture& picture) {
  std::string text = binding.isNumber() ? ui::FORMAT(binding.number(), picture)
                                        : ui::FORMAT(binding.text(), picture);
  // Date and time pictures keep their blanks: they are digit places.
  if (picture.kind == ui::PictureKind::Date || picture.kind == ui::PictureKind::Time) return text;
  return std::string(base::clip(text));
}

void storeTyped(const Binding& binding, const ui::Picture& picture, const std::string& text) {
  // A number under a text picture is stored as text, as is everything typed for a text variable.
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
  // Counted separately, the two halves would make 6 bytes instead of 4.
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
    units = 2;
    return 4;
  }
  return 3;
}

}  // namespace

int textIndexAt(const QString& text, int bytes, int breakBytes) {
  int i = 0, used = 0;
  while (i < text.size()) {
    int units = 1;
    int size = characterBytes(text, i, breakBytes, units);
    // In "aøb", byte count 2 ends inside "ø" and gives index 1; 3 gives index 2.
    if (used + size > bytes) break;
    used += size;
    i += units;
  }
  return i;
}

int fieldBytesBefore(const QString& text, int index, int breakBytes) {
  int used = 0;
  // An index between the halves of a pair counts the whole character.
  for (int i = 0; i < index && i < text.size();) {
    int units = 1;
    used += characterBytes(text, i, breakBytes, units);
    i += units;
  }
  return used;
}

std::string unreadableReason(const ui::Picture& picture, const std::string& text) {
  if (picture.kind != ui::PictureKind::Date && picture.kind != ui::PictureKind::Time) return {};
  // Only -1 means unreadable; a result of 0 is accepted.
  if (ui::DEFORMAT(text, picture) != -1) return {};
  if (picture.kind == ui::PictureKind::Date)
    return "\"" + text + "\" is not a date.|Type the month, then the day, then the year, for example 12/31/2026.";
  return "\"" + text + "\" is not a time.|Type the hours from 0 to 23 and the minutes, for example 9:30 or 17:45.";
}

}  // namespace quillet::runtime::qt
