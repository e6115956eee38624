// What a list box or a combo box's drop-down shows: a number of rows, each
// with one line of text. In-memory lists implement it.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::runtime {

class ListSource {
 public:
  virtual ~ListSource() = default;

  virtual std::int32_t rowCount() const = 0;

  // The text shown in row `row` (1-based); empty outside 1..rowCount().
  virtual std::string rowText(std::int32_t row) const = 0;
};

}  // namespace quillet::runtime
