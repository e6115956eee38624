// The outcome of a table operation as posted for the application to read
// (error_state.h posts and reads it; the process state keeps it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::tables {

struct TableDeclaration;

inline constexpr size_t kMaxErrorText = 79;

struct PostedError {
  uint16_t code = 0;
  std::string text;                          // at most 79 characters; empty when cleared
  const TableDeclaration* file = nullptr;    // the table that failed
};

}  // namespace quillet::tables
