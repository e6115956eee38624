// One reset returns every part of the table layer's process state to its
// first state, dropping what a transaction had not written.
#include "tables/process_state.h"

#include <gtest/gtest.h>

#include "support/people_table.h"
#include "support/storage_backend_wrapper.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_locks.h"
#include "tables/transactions.h"

namespace quillet::tables::testing {
namespace {

void noMessages() {}

TEST(ProcessState, ResetReturnsEveryPartToItsFirstState) {
  ScratchFolder folder;
  PeopleTable t(folder.file("people"));
  t.createWith(2);
  TableDeclaration* tables[] = {&t.declaration};
  beginTransaction(1, tables);
  ASSERT_EQ(posted(), 0);
  t.set(10, "Ten");
  t.op(kAddRecord);
  pushText("left over");
  postError(kRecordNotFound, &t.declaration);
  charSettings().ansiCollation['S'] = 'z';
  StorageBackendWrapper backend;
  setFileBackend(&backend);
  setPendingMessagesHook(noMessages);

  resetProcessState();
  const ProcessState& s = processState();
  EXPECT_TRUE(s.openFiles.empty());
  EXPECT_TRUE(s.tableStates.empty());
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(stackDepth(), 0u);
  EXPECT_FALSE(transactionActive());
  EXPECT_TRUE(s.transactions.open.empty());
  EXPECT_EQ(s.storageTransaction.first, nullptr);
  EXPECT_EQ(&fileBackend(), &storageBackend());
  EXPECT_EQ(charSettings().ansiCollation['S'], 'S');
  EXPECT_EQ(setPendingMessagesHook(nullptr), nullptr);

  // The file was closed (a deny-write open succeeds again) without the
  // record the transaction had not committed.
  t.op(kOpenTable, kModeOpenDenyWrite);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordCount), 2);
  t.op(kCloseTable);
}

}  // namespace
}  // namespace quillet::tables::testing
