/*
 * Opens a table inside its physical file, and closes it again. An open turns the declared name
 * into a path and a table name, attaches the file, and then either writes a new table or finds the
 * stored one and checks its definition. Both directions work on one TableState: the attachment
 * holds the file entry and the dynamic key stores, while the storage and control pointers refer to
 * that entry's file. The open flag is set once these are in place, and closing relies on it to
 * know there is something to undo.
 */
#include "tables/table_open.h"

#include "storage/os/disk_full.h"
#include "tables/definition_stream.h"
#include "tables/error_codes.h"
#include "tables/file_names.h"
#include "tables/open_files.h"
#include "tables/physical_file.h"
#include "tables/table_attachment.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

std::string_view nameVariable(const TableState& state) {
  const auto& v = state.declaration->nameVariable;
  return clipName(std::string_view(v.data(), v.size()));
}

// The table's records after the name lookup: created anew, or checked
// against the declaration.
uint16_t prepareTable(TableState& state, PhysicalFile& file, const std::string& table, uint16_t mode,
                      OpenForm form) {
  Bytes nameKey = tableNameKey(table);
  std::optional<StoredRecord> found = file.findExact(nameKey);
  std::optional<TableNumber> number;
  if (found) number = parseTableNameData(found->data);
  // The number was parsed above, so the table's records can still be reached once its name record
  // is gone.
  if (found && form != OpenForm::Plain) file.erase(nameKey);

  // Creating over an existing table first removes the old records, then takes a fresh number and
  // writes the name record again under it.
  if (mode & kModeCreate) {
    if (number) deleteTableRecords(file, *number);
    state.tableNumber = tableNumberFromId(file.nextId());
    file.insert(nameKey, tableNameData(state.tableNumber));
    return writeNewTable(state);
  }
  if (!number) {
    // The file is there: say what it lacks.
    state.errorNote = file.findNext(Bytes{}) ? ": the file holds no such table" : ": the file is empty";
    return kFileNotFound;
  }
  state.tableNumber = *number;
  StoredDefinitionBlocks blocks(file, state.tableNumber);
  // Only a structural mismatch refuses the open; Remove skips the comparison altogether.
  if (form != OpenForm::Remove &&
      compareDefinition(state.description, blocks) == DefinitionMatch::Structural)
    return kInvalidRecordDeclaration;
  return kOk;
}

}  // namespace

PhysicalFile& physicalFile(TableState& state) { return *state.attachment->file->file; }

// A dynamic key's index lives in its own temporary store. Other keys have an empty slot, or none,
// and fall back to the table's main storage.
RecordStore& keyStore(TableState& state, const KeyInfo& key) {
  auto& dynamic = state.attachment->dynamicKeys;
  if (key.number < dynamic.size() && dynamic[key.number]) return *dynamic[key.number];
  return *state.storage;
}

void deleteTableRecords(RecordStore& store, const TableNumber& t) {
  Bytes prefix(t.begin(), t.end());
  Bytes beyond = prefix;
  beyond.push_back(0xFF);  // above every record kind of the table
  for (;;) {
    // Each erase makes the next lower record the last one, so the loop walks down until the first
    // four key bytes differ or nothing is left.
    std::optional<StoredRecord> last = store.findPrevious(beyond);
    if (!last || last->key.compare(0, prefix.size(), prefix) != 0) return;
    store.erase(last->key);
  }
}

uint16_t writeNewTable(TableState& state) {
  RecordStore& store = *state.storage;
  StoredDefinitionBlocks blocks(store, state.tableNumber);
  if (uint16_t rc = writeDefinition(state.description, blocks)) return rc;
  store.insert(counterKey(state.tableNumber, kKindDataRecord), counterData({}));
  // The owner byte separates the counters: keys use 0 to 239, since there are at most 240, and the
  // data counter uses 0xF3 (243).
  for (const KeyInfo& key : state.description.keys)
    store.insert(counterKey(state.tableNumber, static_cast<uint8_t>(key.number)), counterData({}));
  resetDynamicKeys(state);
  return kOk;
}

void resetDynamicKey(TableState& state, const KeyInfo& key) {
  auto& dynamic = state.attachment->dynamicKeys;
  dynamic.resize(state.description.keys.size());
  // Assigning a new store drops the key's previous index along with its entries.
  dynamic[key.number] = fileBackend().makeTemporary();
  dynamic[key.number]->insert(counterKey(state.tableNumber, static_cast<uint8_t>(key.number)),
                              counterData({}));
}

void resetDynamicKeys(TableState& state) {
  state.attachment->dynamicKeys.clear();
  for (const KeyInfo& key : state.description.keys)
    if (key.flags & kKeyDynamic) resetDynamicKey(state, key);
}

uint16_t openTableSteps(TableState& state, uint16_t mode, OpenForm form) {
  std::string_view name = nameVariable(state);
  if (name.empty()) return kInvalidFilename;
  TableName parts = splitTableName(name);
  // A table needs a name: one without would hide from the lookups of the
  // file's tables (and be lost when its file goes with the last other one).
  if (parts.table.empty()) return kInvalidFilename;
  std::string path;
  if (uint16_t rc = completeFileName(parts.file, path)) return rc;

  OpenFile* entry = nullptr;
  if (uint16_t rc = attachFile(path, state.owner, mode, entry)) return rc;
  state.attachment = std::make_unique<TableAttachment>();
  state.attachment->file = entry;
  state.storage = entry->file.get();
  state.control = entry->file.get();
  // Set before prepareTable runs, because closeTableSteps does nothing without it and a failure
  // there would leave the file attached.
  state.tableFlags |= kFlagOpen;
  if (mode & kModeReadWrite) entry->file->enterExclusiveMode();

  state.readImage.assign(state.description.recordLength, 0);
  state.diskImage.assign(state.description.recordLength, 0);
  state.attachment->dynamicKeys.resize(state.description.keys.size());
  for (MemoInfo& memo : state.description.memos) memo.blob.clear();

  uint16_t rc = prepareTable(state, *entry->file, parts.table, mode, form);
  // A create has already made its dynamic stores in writeNewTable.
  if (rc == kOk && !(mode & kModeCreate)) resetDynamicKeys(state);
  if (rc != kOk) {
    // The close's own result is ignored, so the caller gets the error that stopped the open.
    closeTableSteps(state, false);
    return rc;
  }
  state.fileName = fullTableName(path, parts.table);
  return kOk;
}

uint16_t closeTableSteps(TableState& state, bool cut) {
  if (!(state.tableFlags & kFlagOpen)) return kOk;
  state.tableFlags &= ~kFlagOpen;
  state.position.clear();
  state.readImage.clear();
  state.diskImage.clear();
  state.positionText.clear();
  state.currentRecord = 0;

  PhysicalFile& file = physicalFile(state);
  // Flushing comes before the release, and a failure does not stop the close; its code is returned
  // at the end.
  uint16_t rc = file.flush();
  // The file is given up below: what stopped its last write is said now.
  if (rc != kOk && file.stoppedAtFullDisk()) state.errorNote = storage::diskFullNote(rc, true);
  if (cut) file.truncateToData();
  for (MemoInfo& memo : state.description.memos) memo.blob.clear();
  releaseFile(state.attachment->file);
  state.attachment.reset();
  // With control null, the storage step that follows an operation finds nothing to flush.
  state.storage = nullptr;
  state.control = nullptr;
  return rc;
}

}  // namespace quillet::tables
