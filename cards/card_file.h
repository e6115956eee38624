// The card file (or a change file) through the table layer: one handle
// holding the file's name variable, its record buffer and its declaration,
// and the typed face of tableOperation every user of a card file goes
// through. A handle closes its file and drops its table state when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cards/records.h"
#include "tables/table_declaration.h"

namespace quillet::cards {

// What one table operation left: the code it posted and its value (a
// count, a record position, 1/0).
struct Outcome {
  std::uint16_t code = 0;
  std::int32_t value = 0;
  bool ok() const { return code == 0; }
};

// The program's wait for a table lock, in seconds.
inline constexpr int kLockSeconds = 1;

// Runs operation `code` on `table` through tableOperation, on the files'
// one key (CREATEDKEY), with the number argument `number` (access mode,
// record position ...).
[[nodiscard]] Outcome runOperation(tables::TableDeclaration& table, std::uint16_t code, std::int32_t number = 0);
// Same, with a text argument (the target name of a copy).
[[nodiscard]] Outcome runOperation(tables::TableDeclaration& table, std::uint16_t code, std::string_view text);

// Begins a transaction on `table`, waiting at most `seconds` for its lock.
[[nodiscard]] Outcome beginTransaction(tables::TableDeclaration& table, int seconds = kLockSeconds);
// Commits or rolls back the process's transaction.
[[nodiscard]] Outcome commitTransaction();
void rollBackTransaction();

// Called with each record read into the declaration's buffer (its record
// position is the kRecordPointer of the moment), `header` true for the
// first record in record order.
using CardVisit = std::function<void(bool header)>;

// Walks the open `table` in record order. Ok at the end of the file;
// otherwise the outcome of the read that failed.
[[nodiscard]] Outcome walkCards(tables::TableDeclaration& table, const CardVisit& visit);

enum class FileKind : std::uint8_t { Card, Change };  // labels "QLT:" or "CHG:"

class CardFile {
 public:
  // Room for a full path in a name variable of the handle's own.
  static constexpr std::size_t kNameLength = 4096;

  // A file named `path` (cut to `nameLength`), with a record buffer and a
  // name variable of its own; the record starts cleared.
  explicit CardFile(std::string_view path, FileKind kind = FileKind::Card, std::size_t nameLength = kNameLength);
  // Over a name variable and a record buffer kept by the caller (the
  // program's, bound to its form).
  CardFile(std::span<const char> nameVariable, CardRecord& record, FileKind kind = FileKind::Card);
  ~CardFile();
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  [[nodiscard]] Outcome run(std::uint16_t code, std::int32_t number = 0) {
    return runOperation(declaration_, code, number);
  }
  [[nodiscard]] Outcome run(std::uint16_t code, std::string_view text) {
    return runOperation(declaration_, code, text);
  }
  [[nodiscard]] Outcome begin(int seconds = kLockSeconds) { return beginTransaction(declaration_, seconds); }
  [[nodiscard]] Outcome commit() { return commitTransaction(); }
  void rollBack() { rollBackTransaction(); }
  [[nodiscard]] Outcome walk(const CardVisit& visit) { return walkCards(declaration_, visit); }

  // Closes the file when it is open and drops its table state, as the
  // destructor does.
  void release();

  CardRecord& record() { return *record_; }
  const CardRecord& record() const { return *record_; }
  tables::TableDeclaration& declaration() { return declaration_; }
  const tables::TableDeclaration& declaration() const { return declaration_; }

 private:
  std::string name_;  // empty over a caller's name variable
  CardRecord ownRecord_;
  CardRecord* record_;
  tables::TableDeclaration declaration_;
};

}  // namespace quillet::cards
