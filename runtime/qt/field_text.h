// Texts of entries and combo boxes: the bound value shown through the
// control's picture, the typed text read back, and the limit on what can
// be typed (the picture's characters, counted as UTF-8 bytes of the field).
#pragma once

#include <QValidator>
#include <cstddef>
#include <optional>
#include <string>

#include "runtime/binding.h"
#include "ui/picture.h"

namespace quillet::runtime::qt {

// Keeps an entry's UTF-8 text within `bytes` bytes: of what was just typed
// or pasted (the text before the cursor) only the characters that fit stay.
// Once a character does not fit, the entry is full: nothing more is taken
// until the text gets shorter, so that the entry always holds the start of
// what was typed ("Smørrebr", never "Smørrebrd" with the "ø" dropped).
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(std::size_t bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int& pos) const override;
  std::size_t limit() const { return bytes_; }
  // The text was set by the program: the entry is no longer full.
  void reset() const { full_.reset(); }

 private:
  std::size_t bytes_;
  mutable std::optional<std::size_t> full_;  // bytes held when a character was refused
};

// A control's picture: the described one, or a text picture as long as the
// bound field.
ui::Picture controlPicture(const std::string& picture, const Binding& binding);

// How many bytes the user may type: the picture's typed length, never more
// than a bound text field holds.
std::size_t typingLimit(const ui::Picture& picture, const Binding& binding);

// The text shown for the bound value, without trailing blanks.
std::string shownText(const Binding& binding, const ui::Picture& picture);

// Writes typed `text` into the bound variable.
void storeTyped(const Binding& binding, const ui::Picture& picture, const std::string& text);

// What is wrong with the typed text of a date or time entry, to tell the
// user, or an empty text when it reads as a value (or the picture is not a
// date or time).
std::string unreadableReason(const ui::Picture& picture, const std::string& text);

// Positions: the program counts bytes of the UTF-8 field (a line break of a
// text box takes `breakBytes`, CR LF), Qt counts UTF-16 units of the text.
// The index in `text` where byte `bytes` of its field falls (a byte inside a
// character gives that character's index).
int textIndexAt(const QString& text, int bytes, int breakBytes = 1);
// The field bytes of `text` before index `index`.
int fieldBytesBefore(const QString& text, int index, int breakBytes = 1);

}  // namespace quillet::runtime::qt
