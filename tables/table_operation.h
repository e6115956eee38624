// tableOperation: the table layer's single entry point. It makes the table's
// TableState when needed, checks the operation against the file state, runs
// it, ends it with the storage step, updates the file state and posts the
// outcome (error_state.h).
#pragma once

#include <cstdint>

#include "tables/operation_args.h"

namespace quillet::tables {

struct TableDeclaration;
struct TableState;

// Runs operation `code` on `table`. Returns the operation's value (count,
// record number, 1/0) or 0; codes 2 and 14 return 1 when an error was posted.
int32_t tableOperation(uint16_t code, TableDeclaration& table, const OperationArgs& args = {});

// The TableState kept for `table`, or none.
TableState* findTableState(const TableDeclaration& table);

// Drops the TableState of a declaration that goes away, so that no state is
// left keyed by it. The table must be closed.
void discardTableState(const TableDeclaration& table);

}  // namespace quillet::tables
