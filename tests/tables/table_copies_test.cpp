#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/people_table.h"
#include "tables/operation_codes.h"

namespace quillet::tables::testing {
namespace {

bool exists(const std::string& path) { return std::filesystem::exists(path); }

class TableCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    source.createWith(3);
    source.op(kCloseTable);
    ASSERT_EQ(posted(), 0);
  }
  // The ids of the table `name`, or nothing when it does not open.
  std::vector<int32_t> idsOf(const std::string& name) {
    PeopleTable t(name);
    t.op(kOpenTable, kModeOpenDenyWrite);
    if (posted() != 0) return {};
    std::vector<int32_t> ids = t.ids();
    t.op(kCloseTable);
    return ids;
  }

  ScratchFolder folder;
  PeopleTable source{folder.file("cards.qlt")};
  const std::vector<int32_t> all{1, 2, 3};
};

TEST_F(TableCopies, WholeFileCopyAndRename) {
  std::filesystem::create_directory(folder.file("backup"));
  source.op(kCopyTable, folder.file("backup") + "/");
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("backup/cards.qlt")), all);

  source.op(kCopyTable, folder.file("spare"));  // takes the source's extension
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("spare.qlt")), all);

  source.op(kRenameTable, folder.file("moved.qlt"));
  EXPECT_EQ(posted(), 0);
  EXPECT_FALSE(exists(folder.file("cards.qlt")));
  EXPECT_EQ(idsOf(folder.file("moved.qlt")), all);
}

TEST_F(TableCopies, TablesAreCopiedIntoOtherFilesWithNewNumbers) {
  PeopleTable target(folder.file("many\\!old"));
  target.createWith(2);  // record numbers already in use in the target
  target.op(kCloseTable);

  source.op(kCopyTable, folder.file("many\\!copied"));
  ASSERT_EQ(posted(), 0);
  PeopleTable copied(folder.file("many\\!copied"));
  copied.op(kOpenTable, kModeOpenDenyWrite);
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(copied.ids(), all);
  EXPECT_EQ(copied.ids(kNameKey), all);
  EXPECT_EQ(copied.op(kKeyEntryCount, 0, kIdKey), 3);
  copied.set(2, "");
  copied.op(kGetByKey, 0, kIdKey);
  EXPECT_EQ(copied.name(), "Person 2");
  copied.set(4, "Added after the copy");  // the target's counter went past the copies
  copied.op(kAddRecord);
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(copied.ids(), (std::vector<int32_t>{1, 2, 3, 4}));
  copied.op(kCloseTable);
  EXPECT_EQ(idsOf(folder.file("many\\!old")), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(idsOf(folder.file("cards.qlt")), all);  // a copy keeps its source

  // Copying onto an existing table replaces it; renaming onto one is refused.
  source.op(kCopyTable, folder.file("many\\!old"));
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("many\\!old")), all);
  copied.op(kRenameTable, folder.file("many\\!old"));
  EXPECT_EQ(posted(), 5);
}

TEST_F(TableCopies, ACopyOntoItselfOrFromAMissingTableLosesNothing) {
  // The whole-file copy cannot copy a file onto itself; the table copy that
  // follows must not empty the table it was to copy.
  source.op(kCopyTable, folder.file("cards.qlt"));
  EXPECT_NE(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("cards.qlt")), all);
  // Nor onto another name of itself, which must not wait for its own lock.
  std::filesystem::create_symlink(folder.file("cards.qlt"), folder.file("link.qlt"));
  source.op(kCopyTable, folder.file("link.qlt"));
  EXPECT_NE(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("cards.qlt")), all);

  PeopleTable inner(folder.file("many\\!first"));
  inner.createWith(2);
  inner.op(kCloseTable);
  inner.op(kCopyTable, folder.file("many\\!FIRST"));
  EXPECT_NE(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("many\\!first")), (std::vector<int32_t>{1, 2}));

  // A source table that is not there leaves the target as it was, and a
  // missing source file makes no target file.
  PeopleTable missing(folder.file("many\\!missing"));
  missing.op(kCopyTable, folder.file("many\\!first"));
  EXPECT_EQ(posted(), 2);
  EXPECT_EQ(idsOf(folder.file("many\\!first")), (std::vector<int32_t>{1, 2}));
  PeopleTable none(folder.file("none.qlt"));
  none.op(kCopyTable, folder.file("made.qlt"));
  EXPECT_EQ(posted(), 2);
  EXPECT_FALSE(exists(folder.file("made.qlt")));
}

TEST_F(TableCopies, AWholeFileCopyFollowsOnlyTheUsersOwnLinkToTheUsersOwnFile) {
  // Root ignores modes: "another user" is an unprivileged owner set by chown.
  constexpr uid_t kOtherUser = 65534;
  PeopleTable victim(folder.file("victim.qlt"));
  victim.createWith(5);
  victim.op(kCloseTable);
  const std::vector<int32_t> victims{1, 2, 3, 4, 5};
  const std::string link = folder.file("copy.qlt");
  for (bool linkOfOther : {true, false}) {
    SCOPED_TRACE(linkOfOther ? "a link planted by another user" : "the user's link to another user's file");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(folder.file("victim.qlt"), link);
    const std::string given = linkOfOther ? link : folder.file("victim.qlt");
    if (::lchown(given.c_str(), kOtherUser, kOtherUser) != 0) GTEST_SKIP() << "files cannot be given away here";
    source.op(kCopyTable, link);
    EXPECT_EQ(posted(), 5);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_EQ(::lchown(folder.file("victim.qlt").c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(idsOf(folder.file("victim.qlt")), victims);
  }
  // The user's own link: the copy replaces the file it leads to.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(folder.file("victim.qlt"), link);
  source.op(kCopyTable, link);
  EXPECT_EQ(posted(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(idsOf(folder.file("victim.qlt")), all);
}

TEST_F(TableCopies, RenameInsideAFileKeepsTheRecords) {
  PeopleTable inner(folder.file("many\\!first"));
  inner.createWith(2);
  inner.op(kCloseTable);
  inner.op(kRenameTable, folder.file("many\\!second"));
  ASSERT_EQ(posted(), 0);
  EXPECT_TRUE(idsOf(folder.file("many\\!first")).empty());
  EXPECT_EQ(idsOf(folder.file("many\\!second")), (std::vector<int32_t>{1, 2}));

  // A copy inside the same file: both tables, each with its own records.
  PeopleTable second(folder.file("many\\!second"));
  second.op(kCopyTable, folder.file("many\\!third"));
  ASSERT_EQ(posted(), 0);
  EXPECT_EQ(idsOf(folder.file("many\\!third")), (std::vector<int32_t>{1, 2}));
  PeopleTable third(folder.file("many\\!third"));
  third.op(kOpenTable, kModeOpenDenyWrite);
  third.op(kSetRecordOrder);
  third.op(kNextRecord);
  third.op(kEraseRecord);
  third.op(kCloseTable);
  EXPECT_EQ(idsOf(folder.file("many\\!second")), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(idsOf(folder.file("many\\!third")), (std::vector<int32_t>{2}));

  // Into another file: gone from the first.
  second.op(kRenameTable, folder.file("other\\!moved"));
  ASSERT_EQ(posted(), 0);
  EXPECT_TRUE(idsOf(folder.file("many\\!second")).empty());
  EXPECT_EQ(idsOf(folder.file("other\\!moved")), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace quillet::tables::testing
