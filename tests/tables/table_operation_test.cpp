// The entry point's frame: TableState lifecycle, the state check with its
// silent skips, the storage step, text arguments and results, and posting.
// Operations of later layers are stood in for by small handlers of the test.
#include "tables/table_operation.h"

#include <gtest/gtest.h>

#include <map>

#include "support/declarations.h"
#include "support/memory_store.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/operations.h"
#include "tables/physical_file.h"
#include "tables/process_state.h"
#include "tables/table_state.h"

namespace quillet::tables {
namespace {

using testing::MemoryStore;
using testing::SampleTable;

MemoryStore* gStore = nullptr;
uint16_t gReadResult = kOk;

// Supplies only the storage and a full file name. The open, write and exclusive bits that the
// tests look at are not set here, so they must come from the frame.
uint16_t fakeOpen(OperationContext& op) {
  op.state.storage = gStore;
  op.state.control = gStore;
  op.state.fileName = "/data/" + op.state.fileName + ".KSF";
  return kOk;
}
// Lets go of the store without deleting it, as it belongs to the fixture. Freeing the state is
// left to the frame.
uint16_t fakeClose(OperationContext& op) {
  op.state.storage = nullptr;
  op.state.control = nullptr;
  return kOk;
}
uint16_t succeed(OperationContext&) { return kOk; }
uint16_t scriptedRead(OperationContext&) { return gReadResult; }
// A value that a handler would not give by default, so a test can tell that it got through to the
// caller.
uint16_t countThree(OperationContext& op) {
  op.value = 3;
  return kOk;
}

// Runs the real entry point over replaced handlers and an in-memory store, so that checks, flushes
// and posting are tested without a file. Codes missing from the list of fakes, such as
// kStreamTable and kFlushTable, keep their own handlers.
class TableOperation : public ::testing::Test {
 protected:
  void SetUp() override {
    gStore = &store;
    gReadResult = kOk;
    std::map<uint16_t, OperationHandler> fakes = {
        {kOpenTable, fakeOpen},        {kCloseTable, fakeClose},
        {kAddRecord, succeed},         {kPutRecord, succeed},
        {kEraseRecord, succeed},       {kGetByKey, scriptedRead},
        {kNextRecord, scriptedRead},   {kSetRecordOrder, succeed},
        {kRecordCount, countThree},    {kJoinTransaction, succeed},
        {kCommitTransaction, succeed}, {kEmptyTable, succeed},
        {kAtEnd, succeed},             {kLockTable, succeed},
        {kUnlockTable, succeed}};
    // The handlers are shared by the whole process, so the earlier ones are kept for TearDown to
    // put back.
    for (auto [code, handler] : fakes) saved[code] = replaceOperation(code, handler);
    resetProcessState();
  }
  void TearDown() override {
    for (auto [code, handler] : saved) replaceOperation(code, handler);
    // A table left open still has a state pointing at the store, so it goes while the store is
    // alive.
    discardTableState(table.declaration);
    gStore = nullptr;
  }

  int32_t run(uint16_t code, int32_t number = 0) {
    OperationArgs args;
    args.numbers[0] = number;
    return tableOperation(code, table.declaration, args);
  }
  void open(uint16_t mode = kModeOpenDenyWrite) {
    run(kOpenTable, mode);
    ASSERT_EQ(errorCode(), kOk);
  }
  // Without a state the answer is 0xFFFF, in which every bit reads as set.
  uint16_t fileState() {
    TableState* s = findTableState(table.declaration);
    return s ? s->fileState : 0xFFFF;
  }

  SampleTable table;
  MemoryStore store;
  std::map<uint16_t, OperationHandler> saved;
};

// The failed call leaves no state behind, yet the error still names the declaration it was made
// on, and a later open starts afresh.
TEST_F(TableOperation, RecordOperationOnUnopenedTableFailsAndFreesState) {
  run(kAddRecord);
  EXPECT_EQ(errorCode(), kFileNotOpen);
  EXPECT_EQ(errorText(), "File Not Open");
  EXPECT_EQ(errorFile(), &table.declaration);
  EXPECT_EQ(findTableState(table.declaration), nullptr);
  open();
  EXPECT_NE(findTableState(table.declaration), nullptr);
  EXPECT_EQ(fileState() & kStateOpen, kStateOpen);
}

TEST_F(TableOperation, OpenOnOpenTableFailsWith52AndKeepsState) {
  open();
  TableState* before = findTableState(table.declaration);
  run(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(errorCode(), kFileAlreadyOpen);
  // The same pointer shows that the refused open neither freed nor rebuilt the state.
  EXPECT_EQ(findTableState(table.declaration), before);
  EXPECT_TRUE(before->isOpen());
}

TEST_F(TableOperation, StateCheckFailures) {
  open();
  run(kNextRecord);  // no sequence set
  EXPECT_EQ(errorCode(), kRecordNotAvailable);
  run(kAddRecord);
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_TRUE(fileState() & kStateCurrent);
  gReadResult = kRecordNotFound;
  run(kGetByKey);
  EXPECT_EQ(errorCode(), kRecordNotFound);
  EXPECT_EQ(errorText(), "Record Not Found");
  EXPECT_FALSE(fileState() & kStateCurrent);  // the failed read left no current record
  for (uint16_t code : {kPutRecord, kEraseRecord}) {
    // Cleared first, so that the code seen below can only come from this call.
    clearPostedError();
    run(code);
    EXPECT_EQ(errorCode(), kRecordNotAvailable) << code;
  }
  // Setting an order gives kNextRecord the sequence it lacked at the start, though no record is
  // current.
  run(kSetRecordOrder);
  gReadResult = kOk;
  run(kNextRecord);
  EXPECT_EQ(errorCode(), kOk);
}

// Denying writes or all access to others makes an open exclusive; deny-none and compatibility do
// not. Emptying needs both bits, and a table with neither, read-only with deny-none, reports the
// missing exclusive access and not the missing write access.
TEST_F(TableOperation, AccessModeDecidesWriteAndExclusiveBits) {
  namespace om = storage::open_mode;
  constexpr uint16_t rw = om::kReadWrite;
  struct Case {
    uint16_t mode;
    uint16_t bits;
    uint16_t emptyResult;
  } cases[] = {{rw | om::kDenyWrite, kStateWrite | kStateExclusive, kOk},
               {rw | om::kDenyNone, kStateWrite, kExclusiveAccessRequired},
               {om::kReadOnly | om::kDenyWrite, kStateExclusive, kAccessDenied},
               {om::kReadOnly | om::kDenyNone, 0, kExclusiveAccessRequired},
               {rw | om::kDenyAll, kStateWrite | kStateExclusive, kOk},
               {rw | om::kCompatibility, kStateWrite, kExclusiveAccessRequired}};
  for (const Case& c : cases) {
    open(c.mode);
    EXPECT_EQ(fileState() & (kStateWrite | kStateExclusive), c.bits) << c.mode;
    run(kEmptyTable);
    EXPECT_EQ(errorCode(), c.emptyResult) << c.mode;
    // The bits are fixed by the open, so each mode needs a close before the next one.
    run(kCloseTable);
    EXPECT_EQ(findTableState(table.declaration), nullptr);
  }
}

// A skipped operation must look as if it had not been called, so a failed read is posted first as
// a marker and has to survive each skip.
TEST_F(TableOperation, SilentSkipsLeaveThePostedErrorAlone) {
  open();
  gReadResult = kRecordNotFound;
  run(kGetByKey);
  run(kCommitTransaction);  // no transaction
  EXPECT_EQ(errorCode(), kRecordNotFound);
  // The skip counts as no error in the state itself, while the posted code is still that of the
  // read.
  EXPECT_EQ(findTableState(table.declaration)->lastError, 0);
  run(kFlushTable);  // not streaming
  EXPECT_EQ(errorCode(), kRecordNotFound);
  run(kStreamTable);
  // This call was carried out, so it clears the marker; the read below posts it again for the next
  // skip.
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_TRUE(fileState() & kStateStream);
  gReadResult = kRecordNotFound;
  run(kGetByKey);
  run(kStreamTable);  // already streaming
  EXPECT_EQ(errorCode(), kRecordNotFound);
  run(kFlushTable);
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_FALSE(fileState() & kStateStream);
}

TEST_F(TableOperation, QueriesWithoutClearLeaveEarlierFailurePosted) {
  open();
  gReadResult = kRecordNotFound;
  run(kGetByKey);
  // The query gives its value and leaves the posted code and text untouched; the add after it
  // clears both.
  EXPECT_EQ(run(kRecordCount), 3);
  EXPECT_EQ(errorCode(), kRecordNotFound);
  EXPECT_EQ(errorText(), "Record Not Found");
  run(kAddRecord);
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_EQ(errorText(), "");
}

// Answering 1 on failure lets a loop that runs until the end stop on a table it cannot read.
TEST_F(TableOperation, AtEndAndAtBeginningAnswerOneOnFailure) {
  EXPECT_EQ(run(kAtEnd), 1);  // not open
  EXPECT_EQ(errorCode(), kFileNotOpen);
  open();
  EXPECT_EQ(run(kAtBeginning), 1);  // no sequence
  EXPECT_EQ(errorCode(), kRecordNotAvailable);
  run(kSetRecordOrder);
  EXPECT_EQ(run(kAtEnd), 0);
}

// Some codes are unsupported whatever the table's state, while others pass through the state check
// first, so on a closed table they report that it is not open.
TEST_F(TableOperation, CodesWithoutOperation) {
  struct Case {
    uint16_t code;
    uint16_t closed;  // result on a closed table
  } cases[] = {{0, kUnsupportedFunction},  {35, kUnsupportedFunction}, {39, kUnsupportedFunction},
               {51, kFileNotOpen},         {53, kFileNotOpen},         {55, kFileNotOpen},
               {81, kFileNotOpen},         {82, kUnsupportedFunction}};
  for (const Case& c : cases) {
    run(c.code);
    EXPECT_EQ(errorCode(), c.closed) << c.code;
    // Each code starts without a state, whatever the one before it left.
    discardTableState(table.declaration);
  }
  open();
  run(kAddRecord);
  run(53);  // passes the check, fails with 80 and clears the current record
  EXPECT_EQ(errorCode(), kUnsupportedFunction);
  EXPECT_EQ(errorText(), "Unsupported File Driver Function");
  EXPECT_FALSE(fileState() & kStateCurrent);
  run(55);  // requires write access and an open table: passes, then 80
  EXPECT_EQ(errorCode(), kUnsupportedFunction);
}

// The marker error shows that the probe neither clears nor posts anything, and it builds no state
// either.
TEST_F(TableOperation, ProbeDoesNothing) {
  postError(kRecordNotFound, nullptr);
  EXPECT_EQ(run(kProbe), 0);
  EXPECT_EQ(findTableState(table.declaration), nullptr);
  EXPECT_EQ(errorCode(), kRecordNotFound);
}

TEST_F(TableOperation, DeclarationFailureLeavesNoState) {
  // Far above the accepted record lengths, so the description fails before a state can be kept.
  table.declaration.recordLength = 20000;
  run(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(errorCode(), kInvalidRecordDeclaration);
  EXPECT_EQ(errorFile(), &table.declaration);
  EXPECT_EQ(findTableState(table.declaration), nullptr);
  // The failure is not remembered: with the length put right, the same table opens.
  table.declaration.recordLength = 18;
  open();
}

TEST_F(TableOperation, StorageStepFlushesUnlessStreamingOrInTransaction) {
  open();
  // Opening may flush as well, so the count is taken after it and only the difference is compared.
  int flushes = store.flushes;
  run(kAddRecord);
  EXPECT_EQ(store.flushes, flushes + 1);
  EXPECT_TRUE(store.shared);

  run(kStreamTable);
  flushes = store.flushes;
  store.modified = 39;
  run(kAddRecord);
  EXPECT_EQ(store.flushes, flushes);
  store.modified = 40;
  run(kAddRecord);
  EXPECT_EQ(store.flushes, flushes + 1);
  // Ends streaming, so that the missing flush below can only be due to the transaction.
  run(kFlushTable);

  run(kJoinTransaction);
  EXPECT_TRUE(fileState() & kStateTransaction);
  flushes = store.flushes;
  run(kAddRecord);
  EXPECT_EQ(store.flushes, flushes);
  // A close inside a transaction is refused and must keep the state, which the commit still needs.
  run(kCloseTable);
  EXPECT_EQ(errorCode(), kLogoutAlreadyActive);
  EXPECT_NE(findTableState(table.declaration), nullptr);
  run(kCommitTransaction);
  EXPECT_FALSE(fileState() & kStateTransaction);
}

TEST_F(TableOperation, FailedFlushBecomesTheResult) {
  open();
  // Stays set for the rest of the test, so the read below also runs with a store whose flush
  // fails.
  store.flushResult = kAccessDenied;
  run(kAddRecord);
  EXPECT_EQ(errorCode(), kAccessDenied);
  gReadResult = kRecordNotFound;  // an operation's own failure is kept
  run(kGetByKey);
  EXPECT_EQ(errorCode(), kRecordNotFound);
}

TEST_F(TableOperation, TextArgumentsAndResults) {
  table.name = "cards   ";
  // Assigning to name may move its characters, so the variable is given again.
  table.declaration.nameVariable = table.name;
  run(kTableName);
  EXPECT_EQ(popText(), "cards   ");
  open();
  run(kTableName);
  // The state's name has lost its trailing blanks before fakeOpen adds the folder and the
  // extension.
  EXPECT_EQ(popText(), "/data/cards.KSF");

  // Lies below the argument and must still be there afterwards, which shows that the operation
  // takes one text and no more.
  pushText("left alone");
  pushText("NOSUCHCOMMAND");
  run(kSendCommand);  // takes its one text, pushes an (empty) result
  ASSERT_EQ(stackDepth(), 2u);
  EXPECT_EQ(popText(), "");
  EXPECT_EQ(popText(), "left alone");
  run(kRecordPosition);  // no current record: fails, still pushes a text
  EXPECT_EQ(errorCode(), kRecordNotAvailable);
  // A text is pushed on failure too, so a caller can pop one without looking at the error.
  EXPECT_EQ(stackDepth(), 1u);
}

TEST_F(TableOperation, CloseFreesStateAndNextOperationRebuildsIt) {
  open();
  run(kCloseTable);
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_EQ(findTableState(table.declaration), nullptr);
  // The rebuilt state takes the name variable as it now is: trailing blanks
  // dropped, and a zero byte ends the name.
  struct Case {
    // A std::string with an explicit length, because one value holds zero bytes: it is cut at the
    // first zero, and then the blank before that is dropped.
    std::string variable;
    const char* fileName;
  } cases[] = {{"other", "other"},
               {"other   ", "other"},
               {std::string("other \0\0x", 9), "other"},
               {"   ", ""}};
  for (const Case& c : cases) {
    table.name = c.variable;
    table.declaration.nameVariable = table.name;
    run(kTableName);
    EXPECT_EQ(popText(), c.variable);  // a closed table names its variable as declared
    EXPECT_EQ(findTableState(table.declaration)->fileName, c.fileName);
    // The file name is read when the state is built, so the next variable needs a new state.
    discardTableState(table.declaration);
  }
}

// Starts from a shared open, then shows the lock giving exclusive access and a transaction holding
// that lock in place.
TEST_F(TableOperation, LocksAndTransactionsGuardWholeTableOperations) {
  open(kModeOpenDenyNone);
  run(kEmptyTable);
  EXPECT_EQ(errorCode(), kExclusiveAccessRequired);
  run(kLockTable);
  EXPECT_EQ(fileState() & (kStateLocked | kStateExclusive), kStateLocked | kStateExclusive);
  run(kEmptyTable);  // the lock makes the shared open exclusive
  EXPECT_EQ(errorCode(), kOk);
  postError(kRecordNotFound, nullptr);
  run(kLockTable);  // locked already: skipped silently
  EXPECT_EQ(errorCode(), kRecordNotFound);

  run(kJoinTransaction);
  for (uint16_t code : {kUnlockTable, kEmptyTable, kRebuildKeys}) {
    // Each refusal has to post its own error, so the one before is cleared.
    clearPostedError();
    run(code);
    EXPECT_EQ(errorCode(), kLogoutAlreadyActive) << code;
  }
  // The refused unlock has left the lock as it was; it works only after the commit.
  EXPECT_TRUE(fileState() & kStateLocked);
  run(kCommitTransaction);
  run(kUnlockTable);
  EXPECT_EQ(errorCode(), kOk);
  EXPECT_FALSE(fileState() & kStateLocked);
  pushText("copy");
  run(kCopyTable);  // on an open table
  EXPECT_EQ(errorCode(), kFileAlreadyOpen);
  // The refused copy has still taken its text, so the stack stays balanced.
  EXPECT_EQ(stackDepth(), 0u);
}

// The last code still has a row and the one after it gives null, so a caller must check before
// using the row.
TEST(OperationRows, CodesBeyondTheTableHaveNoRow) {
  EXPECT_NE(operationRow(kLastOperationCode), nullptr);
  EXPECT_EQ(operationRow(kLastOperationCode + 1), nullptr);
}

}  // namespace
}  // namespace quillet::tables
