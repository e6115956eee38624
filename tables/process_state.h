// Everything the table layer keeps for the whole process, in one owner.
// Each part is changed only by the file named beside it; the rest of the
// layer, and the application, reach it through that file's functions.
// resetProcessState() returns all of it to the state of a fresh process.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/commit/transaction.h"
#include "tables/char_settings.h"
#include "tables/open_file.h"
#include "tables/open_tables.h"
#include "tables/pending_messages.h"
#include "tables/physical_file.h"
#include "tables/posted_error.h"
#include "tables/table_state.h"

namespace quillet::tables {

struct TableDeclaration;

struct ProcessState {
  ProcessState();

  // The physical files open, newest first (open_files.cpp).
  std::list<OpenFile> openFiles;
  // The TableState of each declaration in use (table_operation.cpp).
  std::map<const TableDeclaration*, std::unique_ptr<TableState>> tableStates;
  // The outcome of the last operation that posted one (error_state.cpp).
  PostedError postedError;
  // Text arguments and results of the operations (evaluation_stack.cpp).
  std::vector<std::string> evaluationStack;
  // The open tables and whether a transaction runs on them (transactions.cpp).
  RunTimeTransactions transactions;
  // The page storage's transaction: its control file and joined files, and
  // the backend installed instead of the page storage (storage_backend.cpp).
  storage::TransactionList storageTransaction;
  FileBackend* installedBackend = nullptr;
  // The case and collation tables in force (charSettings(), char_settings.h).
  CharSettings charSettings = CharSettings::defaults();
  // Called while a timed table lock is awaited (table_locks.cpp).
  PendingMessagesHook pendingMessages = nullptr;
};

// Never destroyed: files still open at exit are left to the system rather
// than closed after the engine's own statics are gone.
ProcessState& processState();

// Drops the transaction in progress and every change not yet written,
// closes every open file, and puts each part back in its first state.
void resetProcessState();

}  // namespace quillet::tables
