// What one operation's handler is given and answers (operations.h looks
// handlers up by code; operation_registry.h fills their table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/operation_args.h"

namespace quillet::tables {

struct TableDeclaration;
struct TableState;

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

}  // namespace quillet::tables
