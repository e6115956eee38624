/*
 * Drives a possibly damaged file through the engine's read and write paths and reduces the outcome
 * to one exit code. openAndWalk opens and checks the file and hands it to walkRecords, which steps
 * through the records by key, looks a sample of them up again and passes that sample to
 * moveCursor. What the lookups find is dropped; the open's code and the step count decide the
 * answer.
 */
#include "tests/storage/support/hostile_walk.h"

#include <span>
#include <vector>

#include "storage/commit/flush.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/cursor.h"
#include "storage/tree/record_tree.h"
#include "storage/tree/tree_check.h"

namespace quillet::storage::testing {

namespace {

// No test file holds more records than this.
constexpr int kMaxSteps = 100000;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A cursor set on each sampled key (and on one that is not stored) and
// found again, as the table layer moves one; a writer inserts through it and
// deletes back.
void moveCursor(StorageFile& file, const std::vector<RecordPtr>& keys, bool writing) {
  RecordCursor cursor;
  cursorInit(cursor, file);
  const std::string probe = "probe";
  cursorSet(cursor, makeRecord(bytesOf(probe)), false);
  (void)cursorCurrent(cursor);
  for (const RecordPtr& k : keys) {
    cursorSet(cursor, keyCopy(*k), false);
    (void)cursorCurrent(cursor);
  }
  if (writing) {
    const std::string key = "zz cursor", data(300, 'c');
    if (cursorCurrent(cursor) != nullptr) (void)cursorInsert(cursor, makeRecord(bytesOf(key), bytesOf(data)));
    cursorDeleteBack(cursor);
  }
  cursorReset(cursor);
}

}  // namespace

int walkRecords(StorageFile& file, bool writing) {
  RecordPtr key(newRecord(0, 0));
  std::vector<RecordPtr> seen;
  int steps = 0;
  for (const RecordNode* n = findNext(file, *key); n != nullptr; n = findNext(file, *key)) {
    // Damaged links could lead findNext round in a circle; step 100001 ends such a walk with -1.
    if (++steps > kMaxSteps) return -1;
    // The copy is the starting point of the next findNext, so the walk goes on by key and holds no
    // node pointer from one call to the next.
    key.reset(keyCopy(*n));
    // Steps 1, 6, 11 and so on are sampled: a walk of 12 records keeps three keys.
    if (steps % 5 == 1) seen.emplace_back(keyCopy(*n));
  }
  for (const RecordPtr& k : seen) {
    (void)findExact(file, *k);
    if (k->keyLength != 0) (void)findPrevious(file, *k);
  }
  moveCursor(file, seen, writing);
  if (!writing) return steps;
  const std::string addedKey = "zz hostile", addedData(700, 'h');
  RecordPtr added(makeRecord(bytesOf(addedKey), bytesOf(addedData)));
  // insertRecord takes the record over, hence release(). If the key is already stored, added still
  // owns the record and frees it.
  if (findExact(file, *added) == nullptr) insertRecord(file, added.release());
  if (!seen.empty() && seen.back()->keyLength != 0) deleteRecord(file, findExact(file, *seen.back()));
  (void)nextId(file);
  if (flush(file) == 0) truncateToData(file);
  return steps;
}

int openAndWalk(const std::string& path, std::uint16_t mode) {
  const bool writing = mode != kWalkReadOnly;
  // A writer's second round passes writing as false, so it walks what the first round left in the
  // file without changing it again.
  for (int round = 0; round < (writing ? 2 : 1); ++round) {
    StorageFile file;
    initStorageFile(file);
    const int opened = openStorageFile(file, path.c_str(), nullptr, mode);
    if (opened == kWalkInvalid) return kWalkInvalid;
    if (opened != 0) return kWalkRefused;
    (void)checkRecordTree(file);
    if (walkRecords(file, writing && round == 0) < 0) return kWalkEndless;
    closeStorageFile(file);
  }
  return kWalkSound;
}

}  // namespace quillet::storage::testing
