/*
 * Gives tests a temporary directory and a small declared table on a real file in it, driven
 * through the same tableOperation call for every step. A record passes through `buffer`: set()
 * lays the fields out there before an operation, and id(), name() and age() decode what an
 * operation left there. An operation returns its value, while its outcome goes to the error state
 * that posted() reads, so ask for it before running another operation.
 */
#include "people_table.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "base/fixed_text.h"
#include "declarations.h"
#include "tables/error_state.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_format.h"

namespace quillet::tables::testing {

namespace {
constexpr size_t kNameVariableLength = 260;
constexpr uint16_t kRecordLength = 32;
}  // namespace

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the unique name over the X's in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillet-tables-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  fileBackend().setTransactionFile(path_ + "/test.tcf");
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code reports a failure instead of throwing, since an exception
  // leaving a destructor would end the test process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

PeopleTable::PeopleTable(const std::string& name)
    : nameVariable(kNameVariableLength, ' '), buffer(kRecordLength, ' ') {
  setName(name);
  TableDeclaration& d = declaration;
  d.nameVariable = nameVariable;
  d.attributes = kTableMayCreate;
  d.recordLength = kRecordLength;
  // The declaration refers to this object's own buffer, so set() and the operations work on the
  // same bytes.
  d.recordBuffer = buffer;
  d.layout.fields = {fieldDecl(kTypeLong, "PPL:ID", 0, 4), fieldDecl(kTypeString, "PPL:NAME", 4, 20),
                     fieldDecl(kTypeShort, "PPL:AGE", 24, 2),
                     fieldDecl(kTypeString, "PPL:CITY", 26, 6)};
  KeyDeclaration id;
  id.label = "PPL:IDKEY";
  // Components number the fields from 1, so 1 is the ID and 2 below is the NAME.
  id.components = {1};
  KeyDeclaration byName;
  byName.label = "PPL:NAMEKEY";
  byName.attributes = kKeyDuplicates;
  byName.components = {2};
  // The position in this list is the key number: it must agree with kIdKey (0) and kNameKey (1).
  d.keys = {id, byName};
}

void PeopleTable::setName(const std::string& name) {
  // Blanking the whole variable first keeps the tail of a longer old name from surviving behind a
  // shorter one.
  nameVariable.assign(kNameVariableLength, ' ');
  nameVariable.replace(0, name.size(), name);
}

void PeopleTable::set(int32_t id, std::string_view name, int16_t age) {
  std::memset(buffer.data(), ' ', buffer.size());
  // Low byte first: id 258 is stored as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>(static_cast<uint32_t>(id) >> (8 * i));
  std::memcpy(buffer.data() + 4, name.data(), std::min<size_t>(name.size(), 20));
  buffer[24] = static_cast<char>(age & 0xFF);
  buffer[25] = static_cast<char>((age >> 8) & 0xFF);
}

int32_t PeopleTable::id() const {
  uint32_t v = 0;
  // The step through uint8_t stops a byte of 0x80 or more from being sign-extended and setting all
  // the higher bits.
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(buffer[i])} << (8 * i);
  return static_cast<int32_t>(v);
}

std::string PeopleTable::name() const {
  return std::string(base::clip(std::string_view(buffer.data() + 4, 20)));
}

int16_t PeopleTable::age() const {
  return static_cast<int16_t>(static_cast<uint8_t>(buffer[24]) | (static_cast<uint8_t>(buffer[25]) << 8));
}

int32_t PeopleTable::op(uint16_t code, int32_t number, int key) {
  OperationArgs args;
  args.key = key;
  args.numbers[0] = number;
  return tableOperation(code, declaration, args);
}

int32_t PeopleTable::op(uint16_t code, const std::string& text, int key) {
  // The text operand travels on the evaluation stack, so it is pushed before the operation that
  // takes it.
  pushText(text);
  return op(code, 0, key);
}

void PeopleTable::createWith(int count) {
  op(kCreateTable);
  op(kOpenTable, kModeOpenDenyWrite);
  for (int i = 1; i <= count; ++i) {
    set(i, "Person " + std::to_string(i), static_cast<int16_t>(20 + i));
    op(kAddRecord);
  }
}

std::vector<int32_t> PeopleTable::ids(int key) {
  std::vector<int32_t> out;
  // A negative key walks in record order. The loop below ends at the first nonzero value or posted
  // error, so a failed read gives a shorter list, and the buffer no longer holds what it held
  // before the call.
  if (key < 0)
    op(kSetRecordOrder);
  else
    op(kSetKeyOrder, 0, key);
  while (op(kNextRecord) == 0 && posted() == 0) out.push_back(id());
  return out;
}

uint16_t posted() { return errorCode(); }

}  // namespace quillet::tables::testing
