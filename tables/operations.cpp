/*
 * Maps operation codes to handlers through one table, built on first use and shared by lookup and
 * replacement. A few small handlers are entered here, the others by the register function of each
 * group. A handler reports its outcome as the return code and leaves values and texts in the
 * OperationContext.
 */
#include "tables/operations.h"

#include <array>

#include "tables/error_codes.h"
#include "tables/operation_codes.h"
#include "tables/operation_registry.h"
#include "tables/record_store.h"
#include "tables/table_declaration.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

uint16_t tableName(OperationContext& op) {
  if (op.state.isOpen())
    op.textResult = op.state.fileName;
  else
    op.textResult.assign(op.declaration.nameVariable.begin(), op.declaration.nameVariable.end());
  return kOk;
}

// Stream state is cleared by the state table; here the changes go out.
uint16_t flushTable(OperationContext& op) {
  // During a transaction the changes stay unflushed, since its files are committed together.
  if ((op.state.fileState & kStateTransaction) || op.state.control == nullptr) return kOk;
  uint16_t rc = op.state.control->flush();
  // Shared mode is entered after a failed flush too; the flush's error is still what the caller
  // gets.
  op.state.control->enterSharedMode();
  return rc;
}

// Stream state is set by the state table; nothing else happens.
uint16_t streamTable(OperationContext&) { return kOk; }

uint16_t skipMemosNext(OperationContext& op) {
  op.state.tableFlags |= kFlagSkipMemosNext;
  return kOk;
}

std::array<OperationHandler, kLastOperationCode + 1>& handlers() {
  static std::array<OperationHandler, kLastOperationCode + 1> table = [] {
    // The empty braces set each entry to null, so a code that no group fills has no handler.
    std::array<OperationHandler, kLastOperationCode + 1> t{};
    t[kTableName] = tableName;
    t[kFlushTable] = flushTable;
    t[kStreamTable] = streamTable;
    t[kSkipMemosNext] = skipMemosNext;
    registerFileOperations(t);
    registerTableCopies(t);
    registerKeyBuilds(t);
    registerDriverCommands(t);
    registerBlobOperations(t);
    registerRecordWrites(t);
    registerRecordReads(t);
    registerSequenceOperations(t);
    registerLockOperations(t);
    registerTransactionOperations(t);
    return t;
  }();
  return table;
}

}  // namespace

OperationHandler operationHandler(uint16_t code) {
  // The table has kLastOperationCode + 1 entries, so the last code itself is a valid index.
  return code <= kLastOperationCode ? handlers()[code] : nullptr;
}

OperationHandler replaceOperation(uint16_t code, OperationHandler handler) {
  if (code > kLastOperationCode) return nullptr;
  // Null is returned both for a code out of range and for one that had no handler.
  OperationHandler old = handlers()[code];
  handlers()[code] = handler;
  return old;
}

}  // namespace quillet::tables
