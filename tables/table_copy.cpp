// copyTable and renameTable: a whole file through the file system when
// neither name names a table inside a file, otherwise table by table with
// the records renumbered into the target file.
#include <filesystem>

#include "tables/error_codes.h"
#include "tables/file_names.h"
#include "tables/open_files.h"
#include "tables/operation_registry.h"
#include "tables/physical_file.h"
#include "tables/record_keys.h"
#include "tables/table_attachment.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"
#include "tables/table_open.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

enum class Kind { Copy, Rename };

std::string_view nameVariable(const TableState& state) {
  const auto& v = state.declaration->nameVariable;
  return clipName(std::string_view(v.data(), v.size()));
}

std::string extensionOf(std::string_view path) {
  std::string_view base = baseName(path);
  size_t dot = base.rfind('.');
  return hasExtension(path) ? std::string(base.substr(dot)) : std::string();
}

uint16_t moveFile(Kind kind, const std::string& from, const std::string& to) {
  FileBackend& fs = fileBackend();
  return kind == Kind::Copy ? fs.copyFile(from, to) : fs.renameFile(from, to);
}

// The whole-file case: first into the new name as a directory, then to the
// new name itself (with the source's extension when it has none).
uint16_t wholeFile(Kind kind, std::string_view source, const std::string& target) {
  std::string from, to;
  if (uint16_t rc = completeFileName(source, from)) return rc;
  if (uint16_t rc = completePath(target, to)) return rc;
  if (moveFile(kind, from, to + "/" + std::string(baseName(from))) == kOk) return kOk;
  if (namesDirectory(target)) return kPathNotFound;
  if (!hasExtension(to) && target.back() != '.') to += extensionOf(from);
  return moveFile(kind, from, to);
}

uint32_t addBase(const uint8_t* p, uint32_t base) { return base::loadBe32(p) + base; }

void putU32Be(Bytes& b, size_t at, uint32_t v) { base::storeBe32(b.data() + at, v); }

// The copy of one record of the source table for table T, record numbers
// moved up by B. Returns the new record number of a data record, else 0.
uint32_t renumber(StoredRecord& rec, const TableNumber& t, uint32_t base) {
  std::copy(t.begin(), t.end(), rec.key.begin());
  uint8_t kind = rec.key.size() > kTableNumberSize ? rec.key[kTableNumberSize] : 0;
  const size_t numberAt = kTableNumberSize + 1;
  if ((kind == kKindDataRecord || kind == kKindMemoSegment) && rec.key.size() >= numberAt + 4) {
    uint32_t r = addBase(rec.key.data() + numberAt, base);
    putU32Be(rec.key, numberAt, r);
    return kind == kKindDataRecord ? r : 0;
  }
  if (kind == kKindCounter) {
    std::optional<Counter> c = parseCounter(rec.data);
    if (c && c->mark != 0) {
      c->mark += base;
      rec.data = counterData(*c);
    }
    return 0;
  }
  if (kind >= kKindDataRecord) return 0;  // definition blocks and others: as they are
  // Index records: the record number is the data, or the key's end for a
  // key with duplicates (whose data is empty).
  if (rec.data.size() == kRecordNumberSize) {
    putU32Be(rec.data, 0, addBase(rec.data.data(), base));
  } else if (rec.data.empty() && rec.key.size() >= numberAt + kRecordNumberSize) {
    size_t at = rec.key.size() - kRecordNumberSize;
    putU32Be(rec.key, at, addBase(rec.key.data() + at, base));
  }
  return 0;
}

// Moves every record of the source table into the target as table T.
void transferRecords(TableState& source, PhysicalFile& target, const TableNumber& t, Kind kind) {
  PhysicalFile& from = physicalFile(source);
  uint32_t base = target.nextId();
  uint32_t highest = 0;
  Bytes prefix(source.tableNumber.begin(), source.tableNumber.end());
  Bytes at = prefix;
  for (;;) {
    std::optional<StoredRecord> rec = from.findNext(at);
    if (!rec || rec->key.compare(0, prefix.size(), prefix) != 0) break;
    at = rec->key;
    if (kind == Kind::Rename) from.erase(rec->key);
    highest = std::max(highest, renumber(*rec, t, base));
    target.insert(rec->key, rec->data);
  }
  if (highest > base) target.setIdCounter(highest);
}

uint16_t tableCase(Kind kind, TableState& state, const std::string& newName) {
  TableName parts = splitTableName(newName);
  std::string path;
  if (parts.table.empty()) return kInvalidFilename;
  if (uint16_t rc = completeFileName(parts.file, path)) return rc;
  // Another name of the source's own file (a link) is taken as the source's
  // name: opened under two names, the file would wait for its own lock.
  std::string source;
  std::error_code ec;
  if (completeFileName(splitTableName(nameVariable(state)).file, source) == kOk && source != path &&
      std::filesystem::equivalent(source, path, ec))
    path = source;
  // A target file made for a copy that then fails is not left behind.
  bool made = findOpenFile(path) == nullptr && !std::filesystem::exists(path);
  OpenFile* target = nullptr;
  if (uint16_t rc = attachFile(path, state.owner, kModeCreateDenyNone, target)) return rc;
  auto giveUp = [&](uint16_t rc) {
    if (made && target->uses == 1)
      (void)removeFile(target);
    else
      releaseFile(target);
    return rc;
  };
  PhysicalFile& into = *target->file;
  into.enterExclusiveMode();

  Bytes nameKey = tableNameKey(parts.table);
  std::optional<StoredRecord> existing = into.findExact(nameKey);
  if (existing && kind == Kind::Rename) {
    releaseFile(target);
    return kAccessDenied;
  }
  OpenForm form = kind == Kind::Rename ? OpenForm::Replace : OpenForm::Plain;
  if (uint16_t rc = openTableSteps(state, kModeOpenDenyNone, form)) return giveUp(rc);
  // The table replaced by a copy goes only once the source is open, and a
  // table is never copied onto itself: either would lose the records.
  if (existing) {
    std::optional<TableNumber> old = parseTableNameData(existing->data);
    if (state.attachment->file == target && old == state.tableNumber) {
      (void)closeTableSteps(state);
      releaseFile(target);
      return kAccessDenied;
    }
    into.erase(nameKey);
    if (old) deleteTableRecords(into, *old);
  }
  TableNumber number = state.tableNumber;
  bool sameFile = kind == Kind::Rename && state.attachment->file == target;
  if (!sameFile) {
    number = tableNumberFromId(into.nextId());
    transferRecords(state, into, number, kind);
  }
  into.insert(nameKey, tableNameData(number));
  uint16_t rc = into.flush();
  if (rc != kOk) physicalFile(state).discardChanges();
  uint16_t closed = closeTableSteps(state);
  releaseFile(target);
  return rc != kOk ? rc : closed;
}

uint16_t copyOrRename(OperationContext& op, Kind kind) {
  std::string newName = cleanNewName(op.texts.empty() ? std::string() : op.texts[0]);
  std::string_view source = nameVariable(op.state);
  if (newName.empty() || source.empty()) return kInvalidFilename;
  if (!hasTableSeparator(newName) && !hasTableSeparator(source)) {
    // Plain file names get no table-by-table fallback: it would write into
    // the target file in place (through a link the whole-file copy refused,
    // or over a file a full disk kept it from replacing). The file's own
    // failure is the answer.
    return wholeFile(kind, source, newName);
  }
  return tableCase(kind, op.state, newName);
}

uint16_t copyTable(OperationContext& op) { return copyOrRename(op, Kind::Copy); }
uint16_t renameTable(OperationContext& op) { return copyOrRename(op, Kind::Rename); }

}  // namespace

void registerTableCopies(HandlerTable& t) {
  t[kCopyTable] = copyTable;
  t[kRenameTable] = renameTable;
}

}  // namespace quillet::tables
