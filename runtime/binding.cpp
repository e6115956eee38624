/*
 * Reads and writes a variable through an untyped pointer, with the kind deciding the type it is
 * cast to. text() and store() treat fixed fields themselves and pass numbers to number() and
 * setNumber(). A list binding reads as empty text or 0 and ignores writes.
 */
#include "runtime/binding.h"

#include <charconv>

#include "base/fixed_text.h"

namespace quillet::runtime {

std::string Binding::text() const {
  if (kind_ == Kind::Text) return std::string(base::clip(base::textOf(field())));
  if (isNumber()) return std::to_string(number());
  return {};
}

void Binding::store(std::string_view value) const {
  if (kind_ == Kind::Text) {
    base::assignFixed(field(), value);
    return;
  }
  if (!isNumber()) return;
  value = base::left(base::clip(value));
  std::int64_t number = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be a number: "12a" gives 0, not 12, and so does "+5", as from_chars takes
  // no plus sign.
  if (ec != std::errc() || end != value.data() + value.size()) number = 0;
  setNumber(number);
}

std::int64_t Binding::number() const {
  switch (kind_) {
    case Kind::Byte: return *static_cast<const std::uint8_t*>(target_);
    case Kind::Short: return *static_cast<const std::int16_t*>(target_);
    case Kind::Long: return *static_cast<const std::int32_t*>(target_);
    default: return 0;
  }
}

void Binding::setNumber(std::int64_t value) const {
  // Cut to the type's width, as an assignment to the variable would.
  switch (kind_) {
    // Storing 300 leaves 44 (300 - 256), and -1 leaves 255.
    case Kind::Byte: *static_cast<std::uint8_t*>(target_) = static_cast<std::uint8_t>(value); break;
    case Kind::Short: *static_cast<std::int16_t*>(target_) = static_cast<std::int16_t>(value); break;
    case Kind::Long: *static_cast<std::int32_t*>(target_) = static_cast<std::int32_t>(value); break;
    default: break;
  }
}

}  // namespace quillet::runtime
