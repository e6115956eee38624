// A bound application variable: the variable a control shows on refresh and
// writes on store. The runtime never owns the variable; the pointer must
// stay valid while the window is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet::runtime {

class ListSource;

class Binding {
 public:
  enum class Kind {
    Text,      // fixed field of `size()` bytes, blank padded
    Byte,      // unsigned 8-bit number (also check boxes: ticked 1, clear 0)
    Short,     // signed 16-bit number
    Long,      // signed 32-bit number
    List,      // an in-memory list shown by a list box or drop-down
  };

  static Binding text(std::span<char> field) { return Binding(Kind::Text, field.data(), field.size()); }
  static Binding byte(std::uint8_t* value) { return Binding(Kind::Byte, value, 1); }
  static Binding shortNumber(std::int16_t* value) { return Binding(Kind::Short, value, 2); }
  static Binding longNumber(std::int32_t* value) { return Binding(Kind::Long, value, 4); }
  static Binding list(const ListSource* source) {
    return Binding(Kind::List, const_cast<ListSource*>(source), 0);
  }

  Kind kind() const { return kind_; }
  std::size_t size() const { return size_; }
  bool isNumber() const { return kind_ == Kind::Byte || kind_ == Kind::Short || kind_ == Kind::Long; }

  // Text: the field's bytes without trailing blanks. Numbers: decimal.
  std::string text() const;

  // Text: the field takes `value`, cut on a character boundary to its size
  // and padded with blanks. Numbers: `value` read as a decimal number (blank
  // or unreadable text gives 0, out-of-range values are cut to the type).
  void store(std::string_view value) const;

  // The numeric value of a number binding (0 for other kinds).
  std::int64_t number() const;
  // Writes `value` into a number binding, cut to the type's width.
  void setNumber(std::int64_t value) const;

  const ListSource* listSource() const {
    return kind_ == Kind::List ? static_cast<const ListSource*>(target_) : nullptr;
  }

  // The raw field of a text binding.
  std::span<char> field() const {
    return kind_ == Kind::Text ? std::span<char>(static_cast<char*>(target_), size_) : std::span<char>();
  }

 private:
  Binding(Kind kind, void* target, std::size_t size) : kind_(kind), target_(target), size_(size) {}

  Kind kind_;
  void* target_;
  std::size_t size_;
};

}  // namespace quillet::runtime
