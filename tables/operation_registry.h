// The handler table of the entry point is filled by each group of
// operations in turn.
#pragma once

#include <array>

#include "tables/operation_codes.h"
#include "tables/operation_handler.h"

namespace quillet::tables {

struct KeyInfo;

using HandlerTable = std::array<OperationHandler, kLastOperationCode + 1>;

void registerFileOperations(HandlerTable& table);
void registerTableCopies(HandlerTable& table);
void registerKeyBuilds(HandlerTable& table);
void registerDriverCommands(HandlerTable& table);
void registerRecordWrites(HandlerTable& table);
void registerRecordReads(HandlerTable& table);
void registerSequenceOperations(HandlerTable& table);
void registerBlobOperations(HandlerTable& table);
void registerLockOperations(HandlerTable& table);
void registerTransactionOperations(HandlerTable& table);

// Shared argument checks: the key an operation names, or none when the
// number is not one of the table's keys.
const KeyInfo* keyArgument(const OperationContext& op);

}  // namespace quillet::tables
