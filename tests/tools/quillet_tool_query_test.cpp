// quillet-tool query: the card file as a mail reader's address book, the
// addresses taken from the contents lines an import writes and from lines
// that are an address alone, in the query form mutt reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

// Runs the built quillet-tool on a scratch card file and compares what its query command prints,
// byte for byte. The fixture imports the cards below and one CSV row for each test, so a test
// starts from five addresses on four cards plus one card, Ned's, that has none. The tests then
// cover matching and output layout, the status when nothing matches, finding the card file through
// the profile's QUILLET.INI, and wrong argument counts. Expected output is built from the same
// path that is passed to the tool, since the heading repeats it.
constexpr const char* kBook =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:van der Berg;Anna;;;\r\nFN:Anna van der Berg\r\n"
    "ORG:Blue Harbor Logistics\r\nEMAIL;TYPE=HOME:anna@home.example\r\n"
    "EMAIL;TYPE=WORK:Anna.Berg@blueharbor.example\r\nCATEGORIES:Work\r\nEND:VCARD\r\n"
    // An address typed into the contents on a line of its own.
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller;Zoë;;;\r\nFN:Zoë Müller\r\n"
    "NOTE:Met at the fair\\nzoe@mueller.example\r\nCATEGORIES:Family\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kestrel Books\r\nORG:Kestrel Books\r\nX-ABSHOWAS:COMPANY\r\n"
    "EMAIL:orders@kestrel.example\r\nEND:VCARD\r\n"
    // No address: text with an "@" in it is not one.
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nomail;Ned;;;\r\nFN:Ned Nomail\r\n"
    "NOTE:write to ned@ the office\\nned @ home.example\r\nEND:VCARD\r\n";

// Outlook's column: the line "E-mail Address: ..." in the contents.
constexpr const char* kOutlook = "First Name,Last Name,E-mail Address\r\nOla,Nordmann,ola@nordmann.example\r\n";

class QuilletToolQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", dir.file("").c_str(), 1);
    // Points the profile at a folder that does not exist yet, so no QUILLET.INI is found until a
    // test writes one there.
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    writeFile(file("book.vcf"), kBook);
    writeFile(file("outlook.csv"), kOutlook);
    // The card file has to exist before the imports fill it. A failed ASSERT in SetUp keeps the
    // test body from running on a half-filled file.
    ASSERT_EQ(tool({"new", cards()}).status, 0);
    ASSERT_EQ(tool({"import", file("book.vcf"), cards()}).status, 0);
    ASSERT_EQ(tool({"import", file("outlook.csv"), cards()}).status, 0);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("LC_ALL");
  }

  RunResult tool(const std::vector<std::string>& args) { return runTool("quillet-tool", args); }
  std::string file(const std::string& name) const { return dir.file(name); }
  std::string cards() const { return file("cards.qlt"); }
  std::string heading(const std::string& rest) const { return "Searching Quillet card file " + cards() + " ... " + rest + "\n"; }

  Scratch dir;
};

// The count is of addresses printed, not of cards: "harbor" finds Anna's card alone and gives 2
// matches.
TEST_F(QuilletToolQuery, PrintsTheAddressesOfCardsWhoseNameCompanyOrAddressHoldsTheText) {
  struct Case {
    const char* text;
    const char* why;
    const char* lines;  // after the heading
    const char* count;
  };
  // The third column is the address's own type if it has one, else the card's category: Anna's
  // home address shows Home although her category is Work, and Zoë's shows Family. With neither,
  // the column is empty but its tab stays. The "example" case gives 1 + 1 + 1 + 2 = 5 lines, with
  // van der Berg filed under v, after Nordmann.
  const Case cases[] = {
      {"ZOË", "name, Unicode case folding; an address alone on a line; the category as other",
       "zoe@mueller.example\tZoë Müller\tFamily\n", "1 match"},
      {"harbor", "company; each address of the card with its type",
       "anna@home.example\tAnna van der Berg\tHome\nAnna.Berg@blueharbor.example\tAnna van der Berg\tWork\n",
       "2 matches"},
      {"berg@BLUE", "an address; the card's other addresses come along",
       "anna@home.example\tAnna van der Berg\tHome\nAnna.Berg@blueharbor.example\tAnna van der Berg\tWork\n",
       "2 matches"},
      {"kestrel.example", "a card listed by its company: the company is the name",
       "orders@kestrel.example\tKestrel Books\t\n", "1 match"},
      {"nordmann", "Outlook's E-mail Address column", "ola@nordmann.example\tOla Nordmann\t\n", "1 match"},
      {"example", "every card with an address, in list order",
       "orders@kestrel.example\tKestrel Books\t\nzoe@mueller.example\tZoë Müller\tFamily\n"
       "ola@nordmann.example\tOla Nordmann\t\n"
       "anna@home.example\tAnna van der Berg\tHome\nAnna.Berg@blueharbor.example\tAnna van der Berg\tWork\n",
       "5 matches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.why);
    const RunResult r = tool({"query", cards(), c.text});
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing the whole output also catches extra lines, such as Ned's card turning up.
    EXPECT_EQ(r.out, heading(c.count) + c.lines);
  }
}

TEST_F(QuilletToolQuery, NothingMatchedIsStatusOneWithTheHeadingAlone) {
  // Ned matches by name but holds no address; "zzz" matches nothing.
  for (const char* text : {"Ned", "zzz"}) {
    SCOPED_TRACE(text);
    const RunResult r = tool({"query", cards(), text});
    // Status 1 also stands for a missing card file; there standard output is empty, while here the
    // heading is still printed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, heading("no matches"));
  }
}

TEST_F(QuilletToolQuery, TextAloneSearchesTheProfilesCardFileWhichTheProgramMayHaveOpen) {
  // A single argument is taken as the text, so the card file has to come from the profile, which
  // has no QUILLET.INI yet.
  const RunResult none = tool({"query", "zoë"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no card file given, and " + file("config") + "/quillet/QUILLET.INI names none"),
            std::string::npos)
      << none.err;

  std::filesystem::create_directories(file("config/quillet"));
  writeFile(file("config/quillet/QUILLET.INI"), "[MainWindow]\nWidth=600\n[CurrentFile]\nQuilletFile=" + cards() + "\n");
  const std::string before = readFile(cards());
  {
    // The program holds its card file open, denying others the writing.
    quillet::testing::TestFile program(cards());
    // Held until the end of this block, so both queries below must manage with read access alone.
    ASSERT_EQ(program.op(tables::kOpenTable, tables::kModeOpenDenyWrite), 0);
    const RunResult r = tool({"query", "zoë"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, heading("1 match") + "zoe@mueller.example\tZoë Müller\tFamily\n");
    // Naming the file gives the same output as finding it through the profile.
    EXPECT_EQ(tool({"query", cards(), "zoë"}).out, r.out);
  }
  // Compared once the program's handle is gone: neither the queries nor the open changed a byte.
  EXPECT_EQ(readFile(cards()), before);
}

// One and two arguments are both valid forms, so the counts tried are those just outside, none and
// three.
TEST_F(QuilletToolQuery, WrongArgumentCountsAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"query"},
                                               std::vector<std::string>{"query", cards(), "a", "b"}}) {
    const RunResult r = tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: quillet-tool query [CARDFILE] TEXT"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quillet::tools_test
