// quillet-tool duplicates: the groups of cards that are probably one
// person, a paragraph each, the reason first and the card kept first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

// Zoë twice by name (the later REV kept), Ann and Annie by an address,
// two companies by a number written two ways; Cy alone.
constexpr const char* kBook =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Zoë;;;\r\nFN:Zoë Müller\r\nREV:20260101T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Adams;Ann;;;\r\nFN:Ann Adams\r\nEMAIL:ann@example.org\r\n"
    "REV:20260101T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:MULLER;ZOE;;;\r\nFN:ZOE MULLER\r\nREV:20260301T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Cy;;;\r\nFN:Cy Cole\r\nREV:20260101T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Adams;Annie;;;\r\nFN:Annie Adams\r\nEMAIL:ANN@example.org\r\n"
    "REV:20260201T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kestrel Books\r\nORG:Kestrel Books\r\nX-ABSHOWAS:COMPANY\r\n"
    "TEL;TYPE=WORK:(555) 010-0123\r\nREV:20260101T100000Z\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kestrel Ltd\r\nORG:Kestrel Ltd\r\nX-ABSHOWAS:COMPANY\r\n"
    "TEL:+1 555 010 0123\r\nREV:20260101T100000Z\r\nEND:VCARD\r\n";

// Each test starts from a new card file filled by importing kBook, so the order and dates of the
// cards in that text decide the groups expected below.
class QuilletToolDuplicates : public ::testing::Test {
 protected:
  void SetUp() override {
    // LC_ALL overrides the other locale variables, so the tool handles the accented names as UTF-8
    // whatever the machine is set to.
    setenv("LC_ALL", "C.UTF-8", 1);
    writeFile(dir.file("book.vcf"), kBook);
    ASSERT_EQ(tool({"new", cards()}).status, 0);
    ASSERT_EQ(tool({"import", dir.file("book.vcf"), cards()}).status, 0);
  }
  // The variable belongs to the whole test process and would otherwise carry over into later
  // tests.
  void TearDown() override { unsetenv("LC_ALL"); }

  RunResult tool(const std::vector<std::string>& args) { return runTool("quillet-tool", args); }
  std::string cards() const { return dir.file("cards.qlt"); }

  Scratch dir;
};

// The later REV heads its group: Annie (February) comes before Ann (January), and ZOE (March)
// before Zoë (January). The two Kestrel cards have equal dates and stay in file order. Their
// numbers match although only one has the +1 prefix. The name in the reason is spelt as on the
// older card, not the kept one. Cy Cole matches nobody and is not printed.
TEST_F(QuilletToolDuplicates, PrintsEachGroupWithItsReasonTheKeptCardFirst) {
  const RunResult r = tool({"duplicates", cards()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "same e-mail: ann@example.org\n"
            "  Adams, Annie\n"
            "  Adams, Ann\n"
            "\n"
            "same phone: (555) 010-0123\n"
            "  Kestrel Books\n"
            "  Kestrel Ltd\n"
            "\n"
            "same name: Zoë Müller\n"
            "  MULLER, ZOE\n"
            "  Müller, Zoë\n");
  EXPECT_EQ(r.err, "");
}

// Finding nothing is a success with status 0 and no text. Too few or too many arguments give 2,
// while a well-formed command on a missing file gives 1.
TEST_F(QuilletToolDuplicates, AFileWithoutDuplicatesPrintsNothingAndAWrongLineIsAUsageError) {
  const std::string single = dir.file("single.qlt");
  ASSERT_EQ(tool({"new", single}).status, 0);
  const RunResult none = tool({"duplicates", single});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(tool({"duplicates"}).status, 2);
  EXPECT_EQ(tool({"duplicates", cards(), "more"}).status, 2);
  EXPECT_EQ(tool({"duplicates", dir.file("missing.qlt")}).status, 1);
}

}  // namespace
}  // namespace quillet::tools_test
