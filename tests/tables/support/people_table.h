// A small table on a real file for tests of the table operations: a unique
// key on ID and a key with duplicates on NAME.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/physical_file.h"  // the open modes
#include "tables/table_declaration.h"
#include "tables/table_operation.h"

namespace quillet::tables::testing {

inline constexpr int kIdKey = 0;
inline constexpr int kNameKey = 1;

// A directory of its own under the temporary directory, removed at the end;
// the transaction control file is put inside it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

struct PeopleTable {
  // `name` is the file name (with "\!" and a table name when wanted).
  explicit PeopleTable(const std::string& name);
  PeopleTable(const PeopleTable&) = delete;
  PeopleTable& operator=(const PeopleTable&) = delete;

  void setName(const std::string& name);  // a new value of the name variable
  void set(int32_t id, std::string_view name, int16_t age = 0);
  int32_t id() const;
  std::string name() const;  // without trailing blanks
  int16_t age() const;

  // The operation's value; the outcome is in errorCode().
  int32_t op(uint16_t code, int32_t number = 0, int key = -1);
  int32_t op(uint16_t code, const std::string& text, int key = -1);
  // create + open (read and write, deny write) + `count` adds with ids 1..count.
  void createWith(int count);
  // The ids in record order / in key order of `key`.
  std::vector<int32_t> ids(int key = -1);

  std::string nameVariable;
  std::vector<char> buffer;
  TableDeclaration declaration;
};

// The posted error code.
uint16_t posted();

}  // namespace quillet::tables::testing
