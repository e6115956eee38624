// The table check finds records, index records and counters that disagree.
#include "tables/table_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/people_table.h"
#include "tables/operation_codes.h"
#include "tables/record_keys.h"
#include "tables/record_store.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables::testing {
namespace {

bool has(const std::vector<std::string>& problems, const std::string& text) {
  return std::find(problems.begin(), problems.end(), text) != problems.end();
}

// Erases the first record of `kind` in the table's file, as a damage that
// no operation makes.
void eraseFirst(PeopleTable& t, uint8_t kind) {
  TableState& state = *findTableState(t.declaration);
  Bytes prefix = kindPrefix(state.tableNumber, kind);
  auto rec = nextWithPrefix(*state.storage, prefix, prefix);
  ASSERT_TRUE(rec);
  state.control->enterExclusiveMode();
  ASSERT_TRUE(state.storage->erase(rec->key));
  ASSERT_EQ(state.control->flush(), 0);
  state.control->enterSharedMode();
}

TEST(TableCheck, FindsWhatDisagrees) {
  ScratchFolder folder;
  PeopleTable t(folder.file("people"));
  EXPECT_EQ(checkTable(t.declaration), std::vector<std::string>{"table not open"});
  t.createWith(3);
  EXPECT_EQ(checkTable(t.declaration), std::vector<std::string>{});

  eraseFirst(t, kNameKey + 0);  // the name key's entry of one record
  std::vector<std::string> problems = checkTable(t.declaration);
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_TRUE(has(problems, "PPL:NAMEKEY: counter says 3 entries, the file holds 2"));
  EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                          [](const std::string& p) { return p.ends_with("has 0 index records"); }),
            1);

  eraseFirst(t, kKindDataRecord);  // its index records stay
  problems = checkTable(t.declaration);
  EXPECT_TRUE(has(problems, "data counter says 3 records, the file holds 2"));
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
    return p.starts_with("PPL:IDKEY: index record for missing record ");
  }));
  t.op(kCloseTable);
}

}  // namespace
}  // namespace quillet::tables::testing
