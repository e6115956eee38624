// Reading a --help text into the parts its man page is made of, and the
// texts the reader refuses, with the line that is wrong.
#include "cli/help_text.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

using Kind = HelpBlock::Kind;

constexpr std::string_view kHelp =
    "cardtool - sort cards\n"
    "\n"
    "usage: cardtool sort FILE [--reverse]\n"
    "                [--by FIELD]\n"
    "       cardtool --help\n"
    "\n"
    "Sorts the cards of a\n"
    "card file.\n"
    "\n"
    "Second paragraph.\n"
    "\n"
    "Options:\n"
    "  --reverse   backwards,\n"
    "              last first\n"
    "  --by FIELD\n"
    "      the field to sort by\n"
    "\n"
    "Examples:\n"
    "  Sort by name:\n"
    "\n"
    "    cardtool sort a.qlt\n"
    "      --by name\n"
    "\n"
    "See also:\n"
    "  quillet(1),\n"
    "  ksftool(1)\n";

TEST(HelpTextTest, ReadsNameUsageSectionsItemsParagraphsAndExamples) {
  HelpText help;
  std::string error;
  ASSERT_TRUE(parseHelpText(kHelp, help, error)) << error;
  EXPECT_EQ(help.name, "cardtool");
  EXPECT_EQ(help.summary, "sort cards");
  EXPECT_EQ(help.usage, (std::vector<std::string>{"cardtool sort FILE [--reverse] [--by FIELD]", "cardtool --help"}));
  ASSERT_EQ(help.sections.size(), 4u);

  EXPECT_EQ(help.sections[0].heading, "");
  ASSERT_EQ(help.sections[0].blocks.size(), 2u);
  EXPECT_EQ(help.sections[0].blocks[0].text, "Sorts the cards of a card file.");
  EXPECT_EQ(help.sections[0].blocks[1].text, "Second paragraph.");

  const HelpSection& options = help.sections[1];
  EXPECT_EQ(options.heading, "Options");
  ASSERT_EQ(options.blocks.size(), 2u);
  EXPECT_EQ(options.blocks[0].kind, Kind::Item);
  EXPECT_EQ(options.blocks[0].term, "--reverse");
  EXPECT_EQ(options.blocks[0].text, "backwards, last first");
  EXPECT_EQ(options.blocks[1].term, "--by FIELD");
  EXPECT_EQ(options.blocks[1].text, "the field to sort by");

  const HelpSection& examples = help.sections[2];
  ASSERT_EQ(examples.blocks.size(), 2u);
  EXPECT_EQ(examples.blocks[0].kind, Kind::Paragraph);
  EXPECT_EQ(examples.blocks[0].text, "Sort by name:");
  EXPECT_EQ(examples.blocks[1].kind, Kind::Example);
  EXPECT_EQ(examples.blocks[1].text, "cardtool sort a.qlt\n  --by name\n");

  ASSERT_EQ(help.sections[3].blocks.size(), 1u);
  EXPECT_EQ(help.sections[3].heading, "See also");
  EXPECT_EQ(help.sections[3].blocks[0].kind, Kind::Paragraph);
  EXPECT_EQ(help.sections[3].blocks[0].text, "quillet(1), ksftool(1)");
}

TEST(HelpTextTest, RefusesTextsNotInTheFormWithTheLine) {
  const std::string head = "cardtool - sort cards\n\nusage: cardtool FILE\n\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"cardtool sorts cards\n\nusage: cardtool FILE\n", "line 1 is not \"NAME - SUMMARY\""},
      {"card tool - sorts\n\nusage: card FILE\n", "line 1 is not \"NAME - SUMMARY\""},
      {"cardtool - sort cards\nusage: cardtool FILE\n", "line 2 must be blank"},
      {"cardtool - sort cards\n\nUsage: cardtool FILE\n", "line 3 does not begin with \"usage: \""},
      {"cardtool - sort cards\n\nusage: cardtool FILE\n     cardtool X\n", "line 4 is not lined up under the usage above"},
      {"cardtool - sort cards\n\nusage: sorter FILE\n", "line 3 does not begin with the program's name"},
      {"cardtool - sort cards\n\nusage: cardtoolx FILE\n", "line 3 does not begin with the program's name"},
      {head + std::string(80, 'x') + "\n", "line 5 is longer than 79 columns"},
      {head + "Zo\xc3\xab\n", "line 5 holds a character that is not printable ASCII"},
      {head + "tab\there\n", "line 5 holds a character that is not printable ASCII"},
      {head + "Options: \n", "line 5 ends in a blank"},
      {head + "Options:\n   --x  three blanks\n", "line 6 is indented as neither an item, its text nor an example"},
  };
  for (const auto& c : cases) {
    HelpText help;
    std::string error;
    EXPECT_FALSE(parseHelpText(c.text, help, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(HelpTextTest, NameAndUsageLinesComeStraightFromTheText) {
  EXPECT_EQ(helpProgramName(kHelp), "cardtool");
  EXPECT_EQ(helpUsageLines(kHelp),
            "usage: cardtool sort FILE [--reverse]\n"
            "                [--by FIELD]\n"
            "       cardtool --help\n");
}

}  // namespace
}  // namespace quillet::cli
