// Filter expressions for filtered indexes: a small language evaluated
// against a record image.
//
//   expression := or
//   or         := and { ("OR" | "|") and }
//   and        := not { ("AND" | "&") not }
//   not        := ("NOT" | "~") not | comparison
//   comparison := operand [ ("=" | "<>" | "~=" | "<" | "<=" | ">" | ">=") operand ]
//   operand    := number | 'text' | "text" | field name | "(" expression ")"
//
// Keywords and field names match without regard to case; a field is named by
// its full label ("QLT:LASTNAME") or, when that is unambiguous, by the part
// after the prefix ("LASTNAME"). Texts compare without trailing blanks; a
// number compared with a text compares numerically when the text is a
// number, else as texts. An operand standing alone is true when it is a
// non-zero number or a non-blank text. Anything else is refused when the
// filter is compiled, never guessed at.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tables {

// What the filter needs to know of one field of the record.
struct FilterField {
  std::string name;  // full label, "QLT:LASTNAME"
  uint8_t type = 0;  // type code
  uint16_t offset = 0;
  uint16_t size = 0;
  uint8_t decimalPlaces = 0;  // packed decimals
};

class FilterExpression {
 public:
  FilterExpression();
  ~FilterExpression();
  FilterExpression(FilterExpression&&) noexcept;
  FilterExpression& operator=(FilterExpression&&) noexcept;

  // Compiles `text` over `fields`. False with `error` describing the fault
  // (and its position) when the text is not a well-formed filter.
  [[nodiscard]] bool compile(std::string_view text, std::span<const FilterField> fields,
                             std::string& error);

  // True when the compiled filter holds for `record` (which must be at least
  // as long as the fields reach; shorter records read missing bytes as 0).
  [[nodiscard]] bool matches(std::span<const uint8_t> record) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  std::vector<FilterField> fields_;
};

}  // namespace quillet::tables
