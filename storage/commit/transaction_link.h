// TransactionLink: a StorageFile's place in the process's one multi-file
// transaction (transaction.h).
//
// Invariants: inTransaction holds exactly while the file is on the list of
// the running transaction; next is null when it is not, and on the list
// links to the file added before it (null for the first).
#pragma once

namespace quillet::storage {

struct StorageFile;

struct TransactionLink {
  bool inTransaction = false;
  StorageFile* nextInTransaction = nullptr;
};

}  // namespace quillet::storage
