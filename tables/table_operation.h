// tableOperation: the table layer's single entry point. It makes the table's
// TableState when needed, checks the operation against the file state, runs
// it, ends it with the storage step, updates the file state and posts the
// outcome (error_state.h).
#pragma once

#include <array>
#include <cstdint>

namespace quillet::tables {

struct TableDeclaration;
struct TableState;

// The operation's non-text arguments; texts are taken from the evaluation
// stack (evaluation_stack.h).
struct OperationArgs {
  int key = -1;                      // key number, for the operations on a key
  std::array<int32_t, 3> numbers{};  // access mode, record number, seconds, count ...
};

// Runs operation `code` on `table`. Returns the operation's value (count,
// record number, 1/0) or 0; codes 2 and 14 return 1 when an error was posted.
int32_t tableOperation(uint16_t code, TableDeclaration& table, const OperationArgs& args = {});

// The TableState kept for `table`, or none.
TableState* findTableState(const TableDeclaration& table);

// Drops the TableState of a declaration that goes away, so that no state is
// left keyed by it. The table must be closed.
void discardTableState(const TableDeclaration& table);

}  // namespace quillet::tables
