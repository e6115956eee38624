// quillet-tool on damaged files: every command that meets a damaged page
// says the file is damaged and ends with status 1, writing nothing; an
// empty or foreign change file says what it is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/app/support/file_damage.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

using testing::PageDamages;
using testing::RandomDamage;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// A sound card to import, so that a failing import can only be blamed on the card file it goes
// into.
constexpr const char* kVcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nEND:VCARD\r\n";

// Builds one set of sound files for each test and keeps their bytes in memory. The tests write
// damaged copies from those bytes under other names, and compare against them or restore from them
// afterwards.
class QuilletToolDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool inherits this environment, so the state it keeps lands in the scratch folder and
    // not in the user's own.
    setenv("XDG_STATE_HOME", dir.file("").c_str(), 1);
    ASSERT_EQ(tool({"new", file("cards.qlt")}).status, 0);
    ASSERT_EQ(tool({"sample", file("cards.qlt"), "200", "--seed", "3"}).status, 0);
    // Set before the export, this early date makes the 200 sample cards count as changed, so the
    // change file has pages full of records to damage.
    ASSERT_EQ(tool({"last-export", file("cards.qlt"), "--set", "1801-01-01 00:00:01"}).status, 0);
    ASSERT_EQ(tool({"export-changes", file("cards.qlt"), file("changes.qlt")}).status, 0);
    ASSERT_EQ(tool({"new", file("mine.qlt")}).status, 0);
    WriteFileBytes(file("one.vcf"), kVcard);
    // Read only after the last tool run, because the commands above write to these files; bytes
    // taken earlier would not match what is on disk.
    cards = ReadFileBytes(file("cards.qlt"));
    changes = ReadFileBytes(file("changes.qlt"));
    mine = ReadFileBytes(file("mine.qlt"));
  }

  RunResult tool(const std::vector<std::string>& args) { return runTool("quillet-tool", args); }
  std::string file(const std::string& name) const { return dir.file(name); }

  Scratch dir;
  std::string cards, changes, mine;
};

// The whole error line is compared, so the damage has to be met while the change file is being
// opened, before a card is imported. Both files are then compared byte for byte, the source as
// well as the target.
TEST_F(QuilletToolDamage, ADamagedChangeFileIsRefusedAndNothingIsWritten) {
  for (const auto& damage : PageDamages()) {
    SCOPED_TRACE(damage.name);
    const std::string damaged = damage.apply(changes);
    WriteFileBytes(file("damaged.qlt"), damaged);
    RunResult r = tool({"import-changes", file("mine.qlt"), file("damaged.qlt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillet-tool: Can't Open Import File: 90 File Is Damaged\n");
    EXPECT_EQ(ReadFileBytes(file("damaged.qlt")), damaged);
    EXPECT_EQ(ReadFileBytes(file("mine.qlt")), mine);
  }
}

TEST_F(QuilletToolDamage, EveryCommandOnADamagedCardFileSaysItIsDamaged) {
  // The damaged file stands where each command expects its card file: import names the vCard file
  // first, the others begin with the card file.
  const std::vector<std::vector<std::string>> commands = {
      {"list", file("damaged.qlt")},
      {"import-changes", file("damaged.qlt"), file("changes.qlt")},
      {"import", file("one.vcf"), file("damaged.qlt")},
      {"export", file("damaged.qlt"), file("out.csv")},
  };
  for (const auto& damage : PageDamages()) {
    SCOPED_TRACE(damage.name);
    const std::string damaged = damage.apply(cards);
    for (const auto& command : commands) {
      SCOPED_TRACE(command[0]);
      // Written afresh for each command, so that one that wrongly changed the file can't affect
      // the result of the next.
      WriteFileBytes(file("damaged.qlt"), damaged);
      RunResult r = tool(command);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("File Is Damaged"), std::string::npos) << r.err;
      EXPECT_EQ(ReadFileBytes(file("damaged.qlt")), damaged);
    }
    // Check is held to a looser text than the commands above, as it may open the file and report
    // the damage on its normal output.
    RunResult check = tool({"check", file("damaged.qlt")});
    EXPECT_EQ(check.status, 1);
    // Refused at its open, or found by the check itself.
    const std::string said = check.out + check.err;
    EXPECT_TRUE(said.find("File Is Damaged") != std::string::npos || said.find("the file is damaged") != std::string::npos)
        << said;
  }
}

// Any damage: the tool ends by itself with 0 or 1, never by a fatal report.
TEST_F(QuilletToolDamage, SeededDamageNeverEndsTheToolByAFatalReport) {
  // Fixed seeds give the same damage on every run, and the trace names the seed to repeat when one
  // fails.
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    WriteFileBytes(file("damaged.qlt"), RandomDamage(changes, seed));
    // An import may succeed here when the damage does no harm, and would then leave cards in
    // mine.qlt, so the empty file is put back for each seed.
    WriteFileBytes(file("mine.qlt"), mine);
    RunResult in = tool({"import-changes", file("mine.qlt"), file("damaged.qlt")});
    // Both results are accepted, as random damage may hit bytes the command never reads. Another
    // status means the tool did not end in an orderly way.
    EXPECT_TRUE(in.status == 0 || in.status == 1) << in.status << " " << in.err;
    WriteFileBytes(file("damaged.qlt"), RandomDamage(cards, seed));
    RunResult check = tool({"check", file("damaged.qlt")});
    EXPECT_TRUE(check.status == 0 || check.status == 1) << check.status << " " << check.err;
    // Writes into the damaged card file, refused once the damage is met.
    RunResult added = tool({"sample", file("damaged.qlt"), "300", "--seed", std::to_string(seed)});
    EXPECT_TRUE(added.status == 0 || added.status == 1) << added.status << " " << added.err;
  }
}

// Three files that are wrong without being damaged pages: no bytes at all, a sound key file made
// by ksftool with a single record, and plain text. The first two share error 2 and differ only in
// the explanation after it, so the full line is compared.
TEST_F(QuilletToolDamage, AnEmptyOrForeignChangeFileSaysWhatItIs) {
  WriteFileBytes(file("empty.qlt"), "");
  // A keyed page file whose records hold no table.
  ASSERT_EQ(ksftool({"apply", file("foreign.qlt")}, "put 01 02\nflush\n").status, 0);
  WriteFileBytes(file("text.qlt"), "Not a card file at all, but some text of a few lines.\n");
  const std::pair<std::string, std::string> cases[] = {
      {"empty.qlt", "2 File Not Found: the file is empty"},
      {"foreign.qlt", "2 File Not Found: the file holds no such table"},
      {"text.qlt", "36 Invalid Data File"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // Read back before the import, since the foreign file was made by a tool and its bytes are not
    // at hand in the test.
    const std::string before = ReadFileBytes(file(name));
    RunResult r = tool({"import-changes", file("mine.qlt"), file(name)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillet-tool: Can't Open Import File: " + text + "\n");
    EXPECT_EQ(ReadFileBytes(file(name)), before);
  }
}

}  // namespace
}  // namespace quillet::tools_test
