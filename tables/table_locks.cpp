/*
 * Carries out the lock and hold operations through locks on the table's physical file. Table locks
 * are taken at once, retrying until they succeed or a time limit passes, while hold and watch
 * requests only set flags and timing in the TableState. holdRecord takes the actual record lock
 * and notes its number in the attachment, where holdsRecord and releaseHeldRecord look for it.
 */
#include "tables/table_locks.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "clock/clock.h"
#include "tables/error_codes.h"
#include "tables/operation_registry.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/table_attachment.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

PendingMessagesHook& pendingMessages() { return processState().pendingMessages; }

// Between tries of a lock another program has: a short pause keeps the wait
// from taking a whole processor.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

uint32_t tableLockId(const TableState& state) { return tableNumberValue(state.tableNumber); }

uint16_t lockTable(OperationContext& op) {
  PhysicalFile& file = physicalFile(op.state);
  while (!file.lockRecord(tableLockId(op.state))) pause();
  return kOk;
}

uint16_t lockTableFor(OperationContext& op) {
  PhysicalFile& file = physicalFile(op.state);
  // Time passed, not a deadline: the clock's wrap cannot stretch the wait.
  uint32_t start = timeLimitClock();
  int64_t hundredths = int64_t{op.args.numbers[0]} * 100;
  // A negative limit becomes 0, and 5 seconds become 500. The upper bound stays one below the
  // largest count, so elapsed time can still exceed it and end the wait.
  uint32_t limit = static_cast<uint32_t>(std::clamp<int64_t>(hundredths, 0, UINT32_MAX - 1));
  // The lock is tried before the time is checked, so even a limit of 0 gets one try.
  while (!file.lockRecord(tableLockId(op.state))) {
    if (timeLimitClock() - start > limit) return kFileAlreadyLocked;
    if (PendingMessagesHook hook = pendingMessages()) hook();
    pause();
  }
  return kOk;
}

uint16_t unlockTable(OperationContext& op) {
  physicalFile(op.state).unlockRecord(tableLockId(op.state));
  return kOk;
}

uint16_t holdNext(OperationContext& op) {
  op.state.tableFlags |= kFlagHoldNext;
  op.state.holdTimeout = -1;
  return kOk;
}

uint16_t holdNextFor(OperationContext& op) {
  op.state.tableFlags |= kFlagHoldNext;
  // A negative value here would mean no limit to holdMayRetry, so it is raised to 0.
  op.state.holdTimeout = op.args.numbers[0] < 0 ? 0 : op.args.numbers[0];
  op.state.holdStart = timeLimitClock();
  return kOk;
}

uint16_t releaseHeld(OperationContext& op) {
  releaseHeldRecord(op.state);
  return kOk;
}

uint16_t watchNext(OperationContext& op) {
  op.state.tableFlags |= kFlagWatchNext;
  return kOk;
}

}  // namespace

uint32_t timeLimitClock() { return static_cast<uint32_t>(clock::hundredths()); }

PendingMessagesHook setPendingMessagesHook(PendingMessagesHook hook) {
  PendingMessagesHook old = pendingMessages();
  pendingMessages() = hook;
  return old;
}

void releaseHeldRecord(TableState& state) {
  if (!(state.tableFlags & kFlagHeld) || !state.attachment) return;
  physicalFile(state).unlockRecord(state.attachment->heldRecord);
  state.attachment->heldRecord = 0;
  state.tableFlags &= ~kFlagHeld;
}

// Needs an attached table with no other record held: heldRecord has room for one number, and
// overwriting it would lose track of the earlier lock. A refused lock leaves the state unchanged.
bool holdRecord(TableState& state, uint32_t r) {
  if (!physicalFile(state).lockRecord(r)) return false;
  state.attachment->heldRecord = r;
  state.tableFlags |= kFlagHeld;
  return true;
}

bool holdsRecord(const TableState& state, uint32_t r) {
  return (state.tableFlags & kFlagHeld) && state.attachment && state.attachment->heldRecord == r;
}

bool holdMayRetry(const TableState& state) {
  if (state.holdTimeout < 0) return true;
  uint32_t elapsed = timeLimitClock() - state.holdStart;
  // With a limit of 5 seconds, 499 hundredths still allow a retry and 500 do not.
  return elapsed < static_cast<uint32_t>(state.holdTimeout) * 100;
}

void registerLockOperations(HandlerTable& t) {
  t[kLockTable] = lockTable;
  t[kLockTableFor] = lockTableFor;
  t[kUnlockTable] = unlockTable;
  t[kHoldNext] = holdNext;
  t[kHoldNextFor] = holdNextFor;
  t[kReleaseHeld] = releaseHeld;
  t[kWatchNext] = watchNext;
}

}  // namespace quillet::tables
