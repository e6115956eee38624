#include "storage/commit/transaction.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/commit/control_file.h"
#include "storage/commit/flush.h"
#include "storage/commit/recovery.h"
#include "storage/endian.h"
#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_file.h"
#include "storage/os/tcf_path.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"

namespace quillet::storage {

namespace {

using TransactionKey = std::array<std::uint8_t, 4>;

TransactionKey keyOf(std::uint32_t id) {
  TransactionKey key{};
  storeLe32(key.data(), id);
  return key;
}

bool controlHolds(StorageFile& control, std::uint32_t id) {
  RecordPtr probe(makeRecord(keyOf(id)));
  return findExact(control, *probe) != nullptr;
}

// An id no file can still name: calendar seconds repeat within a second
// and when the clock is put back, so the last id handed out is kept in the
// control file's id counter and the new one lies above it. The counter goes
// to disk with the flush that inserts the id.
std::uint32_t newTransactionId(StorageFile& control) {
  const IdBytes last = control.header.idCounter();
  std::uint32_t id = std::max(localCalendarSeconds(), loadBe32(last.data()) + 1);
  while (controlHolds(control, id)) ++id;
  IdBytes stored{};
  storeBe32(stored.data(), id);
  // The counter must stay below FE000000 (ids of the year 2105 and later).
  if (stored[0] < kIdCounterLimit) control.header.setIdCounter(stored);
  return id;
}

// The marker that ties a data file's log to the commit `id`.
RecordNode* makeMarker(std::uint32_t id, const std::string& controlFile) {
  std::vector<std::uint8_t> data(4 + controlFile.size() + 1, 0);
  storeLe32(data.data(), id);
  std::copy(controlFile.begin(), controlFile.end(), data.begin() + 4);
  const std::uint8_t key[] = {kMarkerKey};
  return makeRecord(key, data);
}

void replaceMarker(StorageFile& file, std::uint32_t id, const std::string& controlFile) {
  const std::uint8_t key[] = {kMarkerKey};
  RecordPtr probe(makeRecord(key));
  deleteRecord(file, findExact(file, *probe));
  insertRecord(file, makeMarker(id, controlFile));
}

// Logs every modified joined file under the marker of `id`.  On a failure
// the logs already written are dropped on disk again.
int logJoinedFiles(TransactionList& list, std::uint32_t id) {
  for (StorageFile* file = list.first; file != nullptr; file = file->link.nextInTransaction) {
    if (!file->log.modified) continue;
    replaceMarker(*file, id, list.controlFile);
    const int result = writeLog(*file);
    if (result == 0) continue;
    for (StorageFile* done = list.first; done != file; done = done->link.nextInTransaction) {
      if (done->log.modified) dropLog(*done->disk);
    }
    return result;
  }
  return 0;
}

int commitSeveral(TransactionList& list) {
  if (list.controlFileError != 0) return list.controlFileError;
  StorageFile control;
  initStorageFile(control);
  int result = openControlFile(control, list.controlFile, list.controlFileProblem);
  if (result == 0) {
    const std::uint32_t id = newTransactionId(control);
    insertRecord(control, makeRecord(keyOf(id)));
    result = flush(control);
    if (result == 0) {
      result = logJoinedFiles(list, id);
      // Commit point: with the id gone from the control file every logged
      // file rolls forward.  After a failure above the id goes as well; the
      // logs it covered were dropped already.
      RecordPtr probe(makeRecord(keyOf(id)));
      deleteRecord(control, findExact(control, *probe));
      const int committed = flush(control);
      if (committed != 0) list.controlFileProblem = controlFileWriteProblem(list.controlFile);
      if (result == 0) result = committed;
    } else {
      list.controlFileProblem = controlFileWriteProblem(list.controlFile);
    }
  }
  list.controlDiskFull = result != 0 && control.disk && control.disk->diskFull;
  closeStorageFile(control);
  if (result == 0) {
    for (StorageFile* file = list.first; file != nullptr; file = file->link.nextInTransaction)
      applyChanges(*file, LogRetirement::now);
  }
  return result;
}

}  // namespace

void transactionInit(TransactionList& list) {
  TcfPlace place = defaultTcfPlace();
  list.controlFile = std::move(place.path);
  list.controlFileError = place.error;
  list.controlFileRefusal = std::move(place.refusal);
  list.first = nullptr;
}

void transactionFreeName(TransactionList& list) { std::string().swap(list.controlFile); }

void transactionSetControlFile(TransactionList& list, const std::string& path) {
  // The path goes into every commit's marker records and is opened again by
  // whichever process recovers a file, from its own current folder: keep it
  // absolute.
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  list.controlFile = path.empty() || error ? path : full.lexically_normal().string();
  list.controlFileError = 0;
  list.controlFileRefusal.clear();
}

void transactionJoin(TransactionList& list, StorageFile& file) {
  if (file.link.inTransaction) return;
  file.link.inTransaction = true;
  file.link.nextInTransaction = list.first;
  list.first = &file;
}

int transactionCommit(TransactionList& list) {
  list.controlDiskFull = false;
  list.controlFileProblem.clear();
  int modified = 0;
  StorageFile* only = nullptr;
  for (StorageFile* file = list.first; file != nullptr; file = file->link.nextInTransaction) {
    if (file->log.modified) {
      ++modified;
      only = file;
    }
  }
  int result = 0;
  if (modified == 1) {
    result = flush(*only);
  } else if (modified > 1) {
    result = commitSeveral(list);
  }
  transactionEnd(list);
  return result;
}

void transactionEnd(TransactionList& list) {
  StorageFile* file = list.first;
  while (file != nullptr) {
    StorageFile* next = file->link.nextInTransaction;
    discardChanges(*file);
    file->link.inTransaction = false;
    file->link.nextInTransaction = nullptr;
    file = next;
  }
  list.first = nullptr;
}

}  // namespace quillet::storage
