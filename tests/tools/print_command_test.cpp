// quillet --print: a card file printed to a PDF file without a window, read
// back with poppler's pdftotext and drawn with pdftoppm (one page of each
// style goes to the screenshot folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

constexpr const char* kCards =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Young;John;;;\r\nFN:John Young\r\nTEL;TYPE=work:555-0101\r\n"
    "CATEGORIES:Work\r\nNOTE:12 Harbour Lane\\nPorthaven\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Baker;Ann;;;\r\nFN:Ann Baker\r\nTEL;TYPE=home:555-0102\r\n"
    "TEL;TYPE=cell:555-0103\r\nCATEGORIES:Family\r\nNOTE:3 Mill Road\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Dubois;Élodie;;;\r\nFN:Élodie Dubois\r\nORG:Café Lumière\r\n"
    "TEL;TYPE=work:555-0104\r\nCATEGORIES:Work\r\nEND:VCARD\r\n";

// The PDF's text in reading order, as pdftotext reads it.
std::string pdfText(const std::string& pdf, const std::string& options = "") {
  const std::string text = pdf + ".txt";
  const std::string command = "pdftotext " + options + " \"" + pdf + "\" \"" + text + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return readFile(text);
}

class PrintCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("pdftotext -v > /dev/null 2>&1"), 0) << "pdftotext (poppler-utils) is missing";
    writeFile(dir.file("cards.vcf"), kCards);
    ASSERT_EQ(runTool("quillet-tool", {"new", cards}).status, 0);
    const RunResult imported = runTool("quillet-tool", {"import", dir.file("cards.vcf"), cards});
    ASSERT_EQ(imported.status, 0) << imported.err;
  }

  RunResult print(std::vector<std::string> options) {
    std::vector<std::string> args{"--print", cards, pdf};
    args.insert(args.end(), options.begin(), options.end());
    return runTool("quillet", args);
  }

  // Page 1 of the PDF drawn as NAME.png in the screenshot folder.
  void drawFirstPage(const std::string& name) {
    std::filesystem::create_directories(QUILLET_SCREENSHOT_DIR);
    const std::string command = "pdftoppm -r 80 -png -f 1 -l 1 -singlefile \"" + pdf + "\" \"" +
                                std::string(QUILLET_SCREENSHOT_DIR) + "/" + name + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  Scratch dir;
  std::string cards = dir.file("cards.qlt"), pdf = dir.file("out.pdf");
};

TEST_F(PrintCommandTest, CardsPrintWholeInListOrderWithoutADisplay) {
  // No display is needed: the platform is chosen by the program.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("DISPLAY");
  const RunResult r = print({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = pdfText(pdf);
  // Each card once, in the list's order (Élodie Dubois is listed under her
  // name, not her company), with its company, phones and contents.
  const std::size_t baker = text.find("Ann Baker"), dubois = text.find("Élodie Dubois"), young = text.find("John Young");
  ASSERT_NE(baker, std::string::npos) << text;
  EXPECT_LT(baker, dubois) << text;
  EXPECT_LT(dubois, young) << text;
  for (const char* part : {"Quillet - cards.qlt", "Home: 555-0102", "Mobile: 555-0103", "Café Lumière",
                           "12 Harbour Lane", "Porthaven", "3 Mill Road"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  drawFirstPage("printed_cards");
}

TEST_F(PrintCommandTest, ACategoryAndEachStyleCanBeChosen) {
  ASSERT_EQ(print({"--category", "Work", "--style", "phones"}).status, 0);
  std::string text = pdfText(pdf, "-layout");
  EXPECT_EQ(text.find("Ann Baker"), std::string::npos) << text;
  EXPECT_NE(text.find("Quillet - cards.qlt - Work"), std::string::npos) << text;
  // One line a card: the name, then its numbers.
  const std::size_t line = text.find("Élodie Dubois");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.substr(line, text.find('\n', line) - line).find("Work: 555-0104"), std::string::npos) << text;
  drawFirstPage("printed_phone_list");

  ASSERT_EQ(print({"--style", "labels"}).status, 0);
  text = pdfText(pdf);
  EXPECT_NE(text.find("Porthaven"), std::string::npos) << text;
  EXPECT_EQ(text.find("555-0101"), std::string::npos) << "no phone numbers on labels\n" << text;
  EXPECT_EQ(text.find("Quillet - cards.qlt"), std::string::npos) << "no heading on a label sheet\n" << text;
  drawFirstPage("printed_labels");
}

// A card file named without its extension is NAME.qlt, as everywhere else.
TEST_F(PrintCommandTest, ABareNamePrintsItsQltFile) {
  const RunResult r = runTool("quillet", {"--print", dir.file("cards"), pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(pdfText(pdf).find("Ann Baker"), std::string::npos);
}

TEST_F(PrintCommandTest, WrongRequestsAreRefusedAndNothingIsWritten) {
  struct Case { std::vector<std::string> args; int status; const char* reason; };
  for (const Case& c : std::vector<Case>{
           {{"--print", cards}, 2, "quillet: --print takes a card file and a PDF file\n"},
           {{"--print", cards, pdf, "--style", "poster"}, 2, "quillet: --style is cards, phones or labels, not poster\n"},
           {{"--print", cards, pdf, "--category"}, 2, "quillet: --category needs a value\n"},
           {{"--print", cards, pdf, "--frob"}, 2, "quillet: unknown option --frob\n"},
           {{"--print", dir.file("missing.qlt"), pdf}, 1, "quillet: "},
           {{"--print", cards, dir.file("no/such/folder/out.pdf")}, 1, "quillet: "},
       }) {
    const RunResult r = runTool("quillet", c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, std::string(c.reason).size()), c.reason) << r.err;
    if (c.status == 2) EXPECT_NE(r.err.find("usage: quillet "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.args.back();
  }
}

}  // namespace
}  // namespace quillet::tools_test
