// quillet-tool export-changes, import-changes and last-export: two copies of
// a card file brought into step from the command line, and the refusals that
// keep a scheduled synchronisation from doing harm.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "cards/records.h"
#include "clock/standard_date.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

// A card file opened in this process: another program for the tool.
struct OpenCardFile : quillet::testing::TestFile {
  explicit OpenCardFile(const std::string& path) : TestFile(path) {
    EXPECT_EQ(op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
  }
  // Saves the live card whose last name is `last` as the program does: the
  // version on disk marked deleted, the edited one added with `changed`.
  void save(const std::string& last, const std::string& newLast, cards::Stamp changed) {
    op(tables::kSetRecordOrder);
    while (op(tables::kNextRecord) == 0) {
      if (record.DELETED != 0 || base::clip(base::textOf(record.LASTNAME)) != last) continue;
      cards::CardRecord edited = record;
      record.DELETED = 1;
      ASSERT_EQ(op(tables::kPutRecord), 0);
      record = edited;
      base::assignFixed(record.LASTNAME, newLast);
      cards::BuildListKeys(record);
      record.setChanged(changed);
      ASSERT_EQ(op(tables::kAddRecord), 0);
      return;
    }
    FAIL() << "no live card " << last;
  }
};

cards::Stamp at(int year, int hour) { return {clock::standardDate(year, 1, 1), clock::standardTime(hour, 0, 0, 0)}; }

class QuilletToolExchange : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_STATE_HOME", dir.file("").c_str(), 1); }

  RunResult tool(const std::vector<std::string>& args) { return runTool("quillet-tool", args); }
  RunResult list(const std::string& name) { return tool({"list", file(name)}); }
  std::string file(const std::string& name) const { return dir.file(name); }

  // A card file of `cards` sample cards, everything on it changed since its
  // last export.
  void sampleFile(const std::string& name, int cards) {
    ASSERT_EQ(tool({"new", file(name)}).status, 0);
    ASSERT_EQ(tool({"sample", file(name), std::to_string(cards), "--seed", "7"}).status, 0);
    ASSERT_EQ(tool({"last-export", file(name), "--set", "1801-01-01 00:00:01"}).status, 0);
  }

  Scratch dir;
};

TEST_F(QuilletToolExchange, ARoundTripWithEditsOnBothSidesEndsWithEqualLists) {
  sampleFile("desk.qlt", 30);
  RunResult first = tool({"export-changes", file("desk.qlt"), file("to-laptop.qlt")});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Records Read: 30\nRecords Exported: 30\n");
  ASSERT_EQ(tool({"new", file("laptop.qlt")}).status, 0);
  RunResult in = tool({"import-changes", file("laptop.qlt"), file("to-laptop.qlt")});
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "Records Read: 30\nRecords Imported: 30\n");
  ASSERT_EQ(list("desk.qlt").out, list("laptop.qlt").out);

  // A second export right after exports nothing.
  EXPECT_EQ(tool({"export-changes", file("desk.qlt"), file("empty.qlt")}).out, "Records Read: 30\nRecords Exported: 0\n");

  // Edits on both sides, one card on both: the later save wins everywhere.
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> out;
    OpenCardFile desk(file("desk.qlt"));
    desk.op(tables::kSetRecordOrder);
    desk.op(tables::kNextRecord);  // the header
    while (desk.op(tables::kNextRecord) == 0)
      if (!base::isBlank(base::textOf(desk.record.LASTNAME))) out.emplace_back(base::clip(base::textOf(desk.record.LASTNAME)));
    return out;
  }();
  ASSERT_GE(rows.size(), 3u);
  {
    OpenCardFile desk(file("desk.qlt"));
    desk.save(rows[0], "Deskedit", at(2090, 9));
    desk.save(rows[2], "Bothdesk", at(2090, 10));
  }
  {
    OpenCardFile laptop(file("laptop.qlt"));
    laptop.save(rows[1], "Laptopedit", at(2090, 9));
    laptop.save(rows[2], "Bothlaptop", at(2090, 11));
  }
  ASSERT_EQ(tool({"export-changes", file("desk.qlt"), file("d.qlt")}).status, 0);
  ASSERT_EQ(tool({"export-changes", file("laptop.qlt"), file("l.qlt")}).status, 0);
  EXPECT_EQ(tool({"import-changes", file("desk.qlt"), file("l.qlt")}).out, "Records Read: 2\nRecords Imported: 2\n");
  EXPECT_EQ(tool({"import-changes", file("laptop.qlt"), file("d.qlt")}).out, "Records Read: 2\nRecords Imported: 1\n");
  RunResult desk = list("desk.qlt");
  EXPECT_EQ(desk.out, list("laptop.qlt").out);
  for (const char* name : {"Deskedit", "Laptopedit", "Bothlaptop"}) EXPECT_NE(desk.out.find(name), std::string::npos);
  EXPECT_EQ(desk.out.find("Bothdesk"), std::string::npos);
  EXPECT_EQ(tool({"check", file("desk.qlt")}).status, 0);
}

// list and export read a file alone when they can; one the program holds
// open for writing they read shared, and they see what it saved meanwhile.
TEST_F(QuilletToolExchange, ListAndExportReadAFileTheProgramHoldsOpen) {
  sampleFile("cards.qlt", 12);
  const std::string alone = list("cards.qlt").out;
  OpenCardFile program(file("cards.qlt"));
  RunResult shared = list("cards.qlt");
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(shared.out, alone);
  program.op(tables::kSetRecordOrder);
  program.op(tables::kNextRecord);  // the header
  program.op(tables::kNextRecord);
  program.save(std::string(base::clip(base::textOf(program.record.LASTNAME))), "Heldopen", at(2090, 9));
  EXPECT_NE(list("cards.qlt").out.find("Heldopen"), std::string::npos);
  RunResult exported = tool({"export", file("cards.qlt"), file("cards.csv")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out.rfind("Cards Exported: ", 0), 0u) << exported.out;
}

TEST_F(QuilletToolExchange, ACategoryExportLeavesTheOtherCategoriesToTravel) {
  sampleFile("cards.qlt", 20);
  int work = 0;
  {
    OpenCardFile cards(file("cards.qlt"));
    cards.op(tables::kSetRecordOrder);
    cards.op(tables::kNextRecord);  // the header
    while (cards.op(tables::kNextRecord) == 0) work += base::clip(base::textOf(cards.record.CATEGORY)) == "Work";
  }
  ASSERT_GT(work, 0);
  ASSERT_LT(work, 20);
  const std::string counts = "Records Read: " + std::to_string(work) + "\nRecords Exported: " + std::to_string(work) + "\n";
  EXPECT_EQ(tool({"export-changes", file("cards.qlt"), file("work.qlt"), "--category", "Work"}).out, counts);
  EXPECT_EQ(tool({"last-export", file("cards.qlt")}).out, "1801-01-01 00:00:01\n");
  // The full export sends every card, the other categories' among them.
  EXPECT_EQ(tool({"export-changes", file("cards.qlt"), file("all.qlt")}).out, "Records Read: 20\nRecords Exported: 20\n");
  EXPECT_NE(tool({"last-export", file("cards.qlt")}).out, "1801-01-01 00:00:01\n");
  EXPECT_EQ(tool({"export-changes", file("cards.qlt"), file("none.qlt")}).out, "Records Read: 20\nRecords Exported: 0\n");
  EXPECT_EQ(tool({"check", file("cards.qlt")}).status, 0);
}

TEST_F(QuilletToolExchange, RefusalsWriteNothing) {
  sampleFile("cards.qlt", 5);
  ASSERT_EQ(tool({"export-changes", file("cards.qlt"), file("old.qlt")}).status, 0);
  ASSERT_EQ(tool({"last-export", file("cards.qlt"), "--set", "2001-02-03 04:05:06"}).status, 0);
  writeFile(file("notes.txt"), "not a card file\n");
  const std::string cards = readFile(file("cards.qlt")), old = readFile(file("old.qlt"));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"export-changes", file("cards.qlt"), file("old.qlt")}, "old.qlt exists; not replaced without --force"},
      {{"export-changes", file("cards.qlt"), file("cards.qlt"), "--force"},
       "Can't Create Export File: 5 The export file is the open card file"},
      {{"export-changes", file("cards.qlt"), file("none/x.qlt")}, "Can't Create Export File: 2 File Not Found"},
      {{"export-changes", file("cards.qlt"), file("old.qlt") + "\\!LATER", "--force"},
       "Can't Create Export File: 45 A change file is a file of its own"},
      {{"import-changes", file("cards.qlt"), file("notes.txt")}, "Can't Open Import File: 36 Invalid Data File"},
      {{"import-changes", file("cards.qlt"), file("cards.qlt")}, "The import file is the open card file"},
  };
  for (const Case& c : cases) {
    RunResult r = tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  {
    // Another program has the card file open: every command is refused.
    OpenCardFile other(file("cards.qlt"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export-changes", file("cards.qlt"), file("new.qlt")},
          {"import-changes", file("cards.qlt"), file("old.qlt")},
          {"last-export", file("cards.qlt"), "--set", "2020-01-01 00:00:00"}}) {
      RunResult r = tool(args);
      EXPECT_EQ(r.status, 1) << args[0];
      EXPECT_NE(r.err.find("Can't Open File: 32"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(readFile(file("cards.qlt")), cards);
  EXPECT_EQ(readFile(file("old.qlt")), old);
  EXPECT_EQ(tool({"last-export", file("cards.qlt")}).out, "2001-02-03 04:05:06\n");
  EXPECT_EQ(tool({"last-export", file("cards.qlt"), "--set", "2001-02-30 04:05:06"}).status, 2);

  // --force replaces an old change file.
  RunResult forced = tool({"export-changes", file("cards.qlt"), file("old.qlt"), "--force", "--category", "Nothing"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "Records Read: 0\nRecords Exported: 0\n");
}

// Another user's files for the tests of planted links: root, as CI runs,
// ignores modes, so "another user" is an unprivileged owner given by chown.
constexpr uid_t kOtherUser = 65534;

bool giveToOtherUser(const std::string& path) { return ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0; }

TEST_F(QuilletToolExchange, AChangeFileNameThatIsALinkIsFollowedOnlyToTheUsersOwnFile) {
  namespace fs = std::filesystem;
  sampleFile("cards.qlt", 5);
  sampleFile("laptop.qlt", 60);
  const std::string laptop = list("laptop.qlt").out;
  struct Case {
    std::string name;
    std::vector<std::string> command;  // the card file and the target follow
    bool linkOfOther, targetOfOther;
    std::string error;
  } cases[] = {
      {"a link planted by another user", {"export-changes"}, true, false, "is a link that belongs to another user"},
      {"the user's link to another user's file", {"export-changes"}, false, true, "is a link to a file of another user"},
      {"a vCard export through a planted link", {"export"}, true, false, "is a link that belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = file(c.command[0] == "export" ? "changes.vcf" : "changes.qlt");
    fs::remove(link);
    fs::create_symlink(file("laptop.qlt"), link);
    if ((c.linkOfOther && !giveToOtherUser(link)) || (c.targetOfOther && !giveToOtherUser(file("laptop.qlt"))))
      GTEST_SKIP() << "files cannot be given to another user here";
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {file("cards.qlt"), link, "--force"});
    if (c.command[0] == "export") args.pop_back();
    RunResult r = tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.err + r.out).find(c.error), std::string::npos) << r.err << r.out;
    EXPECT_TRUE(fs::is_symlink(link));
    (void)::lchown(file("laptop.qlt").c_str(), ::geteuid(), ::getegid());
    EXPECT_EQ(list("laptop.qlt").out, laptop);  // 60 cards, as before
  }

  // The user's own link to the user's own file: the file it reaches is
  // replaced there, and the link stays.
  fs::create_directory(file("synced"));
  const std::string own = file("own.qlt");
  fs::create_symlink(file("synced/changes.qlt"), own);
  for (int round = 0; round < 2; ++round) {  // new, then replaced
    RunResult r = tool({"export-changes", file("cards.qlt"), own, "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(own));
    EXPECT_EQ(tool({"check", file("synced/changes.qlt")}).status, 0);
    ASSERT_EQ(tool({"last-export", file("cards.qlt"), "--set", "1801-01-01 00:00:01"}).status, 0);
  }
  ASSERT_EQ(tool({"new", file("fresh.qlt")}).status, 0);
  EXPECT_EQ(tool({"import-changes", file("fresh.qlt"), own}).out, "Records Read: 5\nRecords Imported: 5\n");
}

}  // namespace
}  // namespace quillet::tools_test
