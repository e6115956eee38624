// All-or-nothing commits across several keyed page files.
//
// A commit is decided by one record in the transaction control file (TCF),
// itself a keyed page file: while the record of a commit's id is there, a
// data file with a pending log and a marker naming that id is rolled back;
// once it is gone (the commit point), every such file is rolled forward.
// Deleting the record is one single-file flush of the TCF, so it happens
// entirely or not at all.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::storage {

struct StorageFile;

// One per process: the TCF path and the files joined to the transaction.
struct TransactionList {
  std::string controlFile;
  // Without a control file: the code a commit fails with, and why.
  int controlFileError = 0;
  std::string controlFileRefusal;
  // The last failed commit stopped at a full disk under the control file.
  bool controlDiskFull = false;
  // The last failed commit failed at the control file: what was wrong with
  // it, naming it; "" otherwise.
  std::string controlFileProblem;
  StorageFile* first = nullptr;
};

// The last failed commit stopped at a full disk under `list`'s control file.
inline bool stoppedAtFullDisk(const TransactionList& list) { return list.controlDiskFull; }

// Starts with the per-user default TCF path.
void transactionInit(TransactionList& list);
void transactionFreeName(TransactionList& list);
void transactionSetControlFile(TransactionList& list, const std::string& path);

// Adds the file once; its changes then wait for the commit or the end.
void transactionJoin(TransactionList& list, StorageFile& file);
// Makes the changes of every joined file durable together.  0, or the code
// of the first failure, every file keeping its old state.  Ends the
// transaction in both cases.
[[nodiscard]] int transactionCommit(TransactionList& list);
// Discards the changes of every joined file and empties the list.
void transactionEnd(TransactionList& list);

}  // namespace quillet::storage
