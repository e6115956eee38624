// The man page made from a --help text: roff that prints what the text
// says, with options and names that copy as typed.
#include "cli/man_page.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

std::string pageOf(std::string_view text) {
  HelpText help;
  std::string error;
  EXPECT_TRUE(parseHelpText(text, help, error)) << error;
  return renderManPage(help, {"2026-12-25", "0.1", "Copyright line.\nLicence line.\n"});
}

TEST(ManPageTest, HeaderNameSynopsisAndCopyright) {
  const std::string page = pageOf(
      "card-tool - sort cards\n"
      "\n"
      "usage: card-tool sort FILE [--by FIELD]\n"
      "       card-tool --help\n");
  EXPECT_NE(page.find(".TH CARD\\-TOOL 1 \"2026\\-12\\-25\" \"Quillet 0.1\" \"User Commands\"\n"), std::string::npos);
  EXPECT_NE(page.find(".SH NAME\ncard\\-tool \\- sort cards\n"), std::string::npos);
  // Words bold, the user's placeholders italic, a bracketed option unbroken.
  EXPECT_NE(page.find(".SY card\\-tool\n\\fBsort\\fR \\fIFILE\\fR [\\fB\\-\\-by\\fR\\ \\fIFIELD\\fR]\n.YS\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".SY card\\-tool\n\\fB\\-\\-help\\fR\n.YS\n"), std::string::npos);
  EXPECT_NE(page.find(".SH COPYRIGHT\nCopyright line.\n.br\nLicence line.\n"), std::string::npos) << page;
  EXPECT_EQ(page.find(".SH DESCRIPTION"), std::string::npos) << "no description, no empty section";
}

TEST(ManPageTest, SectionsItemsAndExamplesWithRoffEscapes) {
  const std::string page = pageOf(
      "cardtool - sort cards\n"
      "\n"
      "usage: cardtool FILE\n"
      "\n"
      ".qlt files, a\\b path, --reverse and -r; read-only; see ksftool(1).\n"
      "\n"
      "Exit status:\n"
      "  2  a wrong command line\n"
      "\n"
      "Examples:\n"
      "    .hidden \\ -x\n");
  // A line that began with '.' would be a roff request.
  EXPECT_NE(page.find(".SH DESCRIPTION\n.PP\n\\&.qlt files, a\\eb path, \\fB\\-\\-reverse\\fR and \\fB\\-r\\fR; "
                      "read\\-only; see \\fBksftool\\fR(1).\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".SH \"EXIT STATUS\"\n.TP\n\\fB2\\fR\na wrong command line\n"), std::string::npos) << page;
  EXPECT_NE(page.find(".SH EXAMPLES\n.PP\n.RS\n.nf\n\\&.hidden \\e \\-x\n.fi\n.RE\n"), std::string::npos) << page;
}

}  // namespace
}  // namespace quillet::cli
