#include <gtest/gtest.h>

#include "support/people_table.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_format.h"

namespace quillet::tables::testing {
namespace {

constexpr int kDynamicKey = 2;

class KeyBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyDeclaration dynamic;
    dynamic.label = "PPL:BYANY";
    dynamic.index = true;  // no components: built on demand
    t.declaration.keys.push_back(dynamic);
    t.createWith(6);  // ages 21..26
    ASSERT_EQ(posted(), 0);
  }
  void TearDown() override { t.op(kCloseTable); }

  std::string command(const std::string& text) {
    t.op(kSendCommand, text);
    return popText();
  }

  ScratchFolder folder;
  PeopleTable t{folder.file("people")};
};

TEST_F(KeyBuilds, DynamicAndFilteredIndexes) {
  t.op(kBuildDynamicIndex, " -ppl:age", kDynamicKey);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.ids(kDynamicKey), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kDynamicKey), 6);

  pushText("PPL:AGE");
  t.op(kBuildFilteredIndex, "age > 22 and not (name = 'Person 5')", kDynamicKey);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.ids(kDynamicKey), (std::vector<int32_t>{3, 4, 6}));
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kDynamicKey), 3);

  t.op(kBuildDynamicIndex, "PPL:NOSUCH", kDynamicKey);
  EXPECT_EQ(posted(), 76);
  pushText("PPL:AGE");
  t.op(kBuildFilteredIndex, "age >", kDynamicKey);
  EXPECT_EQ(posted(), 76);
  t.op(kBuildDynamicIndex, "PPL:AGE", kIdKey);  // a stored key keeps its components
  EXPECT_EQ(posted(), 76);
}

TEST_F(KeyBuilds, AppendsAreIndexedByTheRebuild) {
  t.set(7, "Appended");
  t.op(kAppendRecord);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 6);  // keys untouched by an append
  t.op(kRebuildKeys);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 7);
  EXPECT_EQ(t.ids(kIdKey), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));

  // An appended duplicate: the rebuild refuses it and counts the rest.
  t.set(3, "Again");
  t.op(kAppendRecord);
  t.op(kRebuildKeys);
  EXPECT_EQ(posted(), 40);
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 7);
}

TEST_F(KeyBuilds, FullBuildCommand) {
  EXPECT_EQ(command("FULLBUILD"), "OFF");
  EXPECT_EQ(command("FULLBUILD=ON"), "OFF");
  EXPECT_EQ(command("FULLBUILD"), "ON");
  t.op(kRebuildKey, 0, kIdKey);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(command("FULLBUILD"), "OFF");
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 6);
}

TEST_F(KeyBuilds, DriverCommands) {
  EXPECT_EQ(command("REGISTER"), "KESTROVE");
  EXPECT_EQ(command("anything"), "");
  command("FREEFILE");
  EXPECT_EQ(posted(), 52);
  command("IMPORTFILE");
  EXPECT_EQ(posted(), 37);

  PeopleTable other(folder.file("people\\!zeta"));
  other.op(kCreateTable);
  EXPECT_EQ(command("PNM="), "UNNAMED");
  EXPECT_EQ(command("PNM=UNNAMED"), "ZETA");
  EXPECT_EQ(command("PNM=ZETA"), "");

  EXPECT_EQ(command("PNM=UNNAMED"), "ZETA");  // IMPORTFILE left the open table as it was

  PeopleTable closed(folder.file("people"));
  closed.declaration.keys = t.declaration.keys;
  closed.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), 0);
  closed.declaration.layout.fields[1].elementSize = 18;
  closed.op(kSendCommand, std::string("FREEFILE"));  // the next operation sees the change
  closed.op(kSendCommand, std::string("VALIDATEFILE"));
  EXPECT_EQ(posted(), 47);
}

}  // namespace
}  // namespace quillet::tables::testing
