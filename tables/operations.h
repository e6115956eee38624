// The operations the entry point runs, one handler per operation code. A
// code without a handler fails with 80 "Unsupported File Driver Function".
#pragma once

#include <cstdint>

#include "tables/operation_handler.h"

namespace quillet::tables {

OperationHandler operationHandler(uint16_t code);

// Puts `handler` in place of the operation of `code` and returns the one it
// replaces (tests run the entry point's frame with operations of their own).
OperationHandler replaceOperation(uint16_t code, OperationHandler handler);

}  // namespace quillet::tables
