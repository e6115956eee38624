/*
 * Runs the table operations against real files in a scratch folder, from creating and opening a
 * table to emptying and removing it. Each PeopleTable has its own declaration, so two of them with
 * the same name act as two users of one table. Operations return numbers directly and texts
 * through the evaluation stack, and report failure through the posted error, which posted() reads.
 * A table must be created before it is opened, and closed before the same declaration opens it
 * again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/people_table.h"
#include "tables/evaluation_stack.h"
#include "tables/operation_codes.h"
#include "tables/table_operation.h"

namespace quillet::tables::testing {
namespace {

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The operation leaves its text on the evaluation stack, and popText takes it off again.
std::string tableName(PeopleTable& t) {
  t.op(kTableName);
  return popText();
}

// GoogleTest builds a new fixture for every test, so each one gets its own folder object.
class FileOperations : public ::testing::Test {
 protected:
  ScratchFolder folder;
};

TEST_F(FileOperations, CreateOpenAddCloseReopen) {
  PeopleTable t(folder.file("people"));
  t.createWith(3);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(tableName(t), folder.file("people.KSF"));
  EXPECT_EQ(t.op(kRecordCount), 3);
  t.op(kCloseTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_TRUE(exists(folder.file("people.KSF")));

  t.op(kOpenTable, kModeOpenDenyWrite);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordCount), 3);
  EXPECT_EQ(t.ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kNameKey), 3);
  // Without a current record this gives the size of all records, 3 * 32 = 96. Once a record has
  // been read by key, the same call gives that record's 32 bytes.
  EXPECT_EQ(t.op(kTableBytes), 3 * 32);  // the scan's end left no current record
  t.op(kGetByPointer, 1);  // record numbers are drawn after the table number
  // Puts 2 into the ID field, because the read by key takes its search value from the record
  // buffer.
  t.set(2, "");
  t.op(kGetByKey, 0, kIdKey);
  EXPECT_EQ(t.op(kTableBytes), 32);
  t.op(kCloseTable);
}

TEST_F(FileOperations, OpenFailuresLeaveNothingOpen) {
  PeopleTable t(folder.file("missing"));
  t.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 2);
  // The failed open left the table closed, so using it posts 37 in place of the earlier 2.
  t.op(kRecordCount);
  EXPECT_EQ(posted(), 37);

  PeopleTable empty("");
  empty.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 45);
  PeopleTable unnamed(folder.file("two\\!"));  // a table name is needed
  unnamed.op(kCreateTable);
  EXPECT_EQ(posted(), 45);
  EXPECT_FALSE(exists(folder.file("two.KSF")));

  // A file that exists but lacks the table.
  PeopleTable other(folder.file("two\\!alpha"));
  other.op(kCreateTable);
  ASSERT_EQ(posted(), 0);
  // The file exists because alpha was created in it, so the 2 posted here stands for a missing
  // table and not for a missing file.
  PeopleTable lacking(folder.file("two\\!beta"));
  lacking.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 2);
  EXPECT_EQ(findTableState(lacking.declaration), nullptr);

  // Open twice: 52, and the table stays open.
  PeopleTable a(folder.file("two\\!alpha"));
  a.op(kOpenTable, kModeOpenDenyWrite);
  a.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 52);
  EXPECT_EQ(a.op(kRecordCount), 0);
  EXPECT_EQ(posted(), 52);  // a count leaves the earlier error posted
  a.op(kCloseTable);
}

// The definition stored in the file is compared with the declaration on opening. A structural
// difference posts 47, while a cosmetic one such as a new label lets the table open.
TEST_F(FileOperations, ADifferentLayoutIsRefused) {
  PeopleTable t(folder.file("people"));
  t.createWith(1);
  t.op(kCloseTable);
  PeopleTable changed(folder.file("people"));
  changed.declaration.layout.fields[1].elementSize = 18;  // NAME shorter
  changed.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 47);
  PeopleTable renamed(folder.file("people"));
  renamed.declaration.layout.fields[1].label = "PPL:FULLNAME";  // cosmetic
  renamed.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 0);
  renamed.op(kCloseTable);
}

// Two tables live in one file, whose trailing dot keeps the extension from being added. Closing,
// recreating or removing one table must leave the records of the other alone.
TEST_F(FileOperations, TablesOfOneFileShareItAndSurviveEachOther) {
  PeopleTable a(folder.file("cards.\\!people"));
  PeopleTable b(folder.file("cards.\\!firms"));
  a.createWith(2);
  b.createWith(1);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(tableName(a), folder.file("cards.") + "\\!PEOPLE");
  a.op(kCloseTable);
  EXPECT_EQ(b.op(kRecordCount), 1);  // the file stays open for b
  b.set(7, "Seven");
  b.op(kAddRecord);
  EXPECT_EQ(posted(), 0);
  b.op(kCloseTable);

  // Creating one table again leaves it empty and keeps the other.
  a.op(kCreateTable);
  a.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(a.op(kRecordCount), 0);
  a.op(kCloseTable);
  b.op(kOpenTable, kModeOpenDenyWrite);
  // Record 1 comes from createWith and record 7 was added after a had been closed, so both must
  // have survived a's recreation.
  EXPECT_EQ(b.ids(), (std::vector<int32_t>{1, 7}));
  b.op(kCloseTable);

  // Removing one of two tables keeps the file; removing the last deletes it.
  a.op(kRemoveTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_TRUE(exists(folder.file("cards.")));
  // The file is still there for b, but a's table is gone from it, so opening posts 2.
  a.op(kOpenTable, kModeOpenDenyWrite);
  EXPECT_EQ(posted(), 2);
  b.op(kRemoveTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_FALSE(exists(folder.file("cards.")));
}

// Removing the last table normally deletes the file. Here a second declaration still has it open,
// so only the table's content goes and the file stays.
TEST_F(FileOperations, RemoveKeepsAFileThatIsStillOpen) {
  PeopleTable a(folder.file("people"));
  a.createWith(2);
  a.op(kCloseTable);
  PeopleTable open(folder.file("people"));
  open.op(kOpenTable, kModeOpenDenyNone);
  a.op(kRemoveTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_TRUE(exists(folder.file("people.KSF")));
  EXPECT_EQ(open.op(kRecordCount), 0);  // its records went with the table
  open.op(kCloseTable);
  EXPECT_EQ(posted(), 0);
}

// Creating a table needs attribute 0x04 in its declaration, otherwise 54 is posted. Emptying needs
// the table opened for exclusive use, which createWith provides and deny none does not; that case
// posts 63.
TEST_F(FileOperations, CreateNeedsTheAttributeAndEmptyNeedsExclusiveAccess) {
  PeopleTable t(folder.file("people"));
  t.declaration.attributes = 0;
  t.op(kCreateTable);
  EXPECT_EQ(posted(), 54);
  t.declaration.attributes = 0x04;
  t.createWith(3);
  t.op(kEmptyTable);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(t.op(kRecordCount), 0);
  // The index entries must go along with the records, or reading by key would find records that no
  // longer exist.
  EXPECT_EQ(t.op(kKeyEntryCount, 0, kIdKey), 0);
  EXPECT_TRUE(t.ids().empty());
  t.op(kCloseTable);
  t.op(kOpenTable, kModeOpenDenyNone);  // deny none: not exclusive
  t.op(kEmptyTable);
  EXPECT_EQ(posted(), 63);
  t.op(kCloseTable);
}

}  // namespace
}  // namespace quillet::tables::testing
