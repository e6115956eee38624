// The arguments of one table operation (table_operation.h runs it).
#pragma once

#include <array>
#include <cstdint>

namespace quillet::tables {

// The operation's non-text arguments; texts are taken from the evaluation
// stack (evaluation_stack.h).
struct OperationArgs {
  int key = -1;                      // key number, for the operations on a key
  std::array<int32_t, 3> numbers{};  // access mode, record number, seconds, count ...
};

}  // namespace quillet::tables
