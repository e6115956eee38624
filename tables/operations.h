// The operations the entry point runs, one handler per operation code. A
// code without a handler fails with 80 "Unsupported File Driver Function".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tables/table_operation.h"

namespace quillet::tables {

struct OperationContext {
  TableState& state;
  TableDeclaration& declaration;
  const OperationArgs& args;
  std::vector<std::string> texts;  // text arguments, in argument order
  int32_t value = 0;               // the operation's result value
  std::string textResult;          // pushed for the codes with a text result
  bool freeState = false;          // free the TableState afterwards (failed open, FREEFILE ...)
};

// Returns 0 or the operation's error code.
using OperationHandler = uint16_t (*)(OperationContext&);

OperationHandler operationHandler(uint16_t code);

// Puts `handler` in place of the operation of `code` and returns the one it
// replaces (tests run the entry point's frame with operations of their own).
OperationHandler replaceOperation(uint16_t code, OperationHandler handler);

}  // namespace quillet::tables
