/*
 * Checks the steps that turn vCard text into properties and back. unfoldLines joins folded lines
 * into logical ones that remember where they began, parseContentLine takes one of these apart into
 * group, name, parameters and value, and splitEscaped and unescapeText then work on the value. For
 * writing, escapeText and appendFolded must produce text that the reading side gives back, so
 * their tests run both ways.
 */
#include "interchange/content_line.h"

#include <gtest/gtest.h>

namespace quillet::interchange {
namespace {

// For input that must unfold: a problem is recorded as a failure, but the test goes on with the
// lines read so far.
std::vector<LogicalLine> unfold(std::string_view text) {
  std::vector<LogicalLine> lines;
  EXPECT_FALSE(unfoldLines(text, lines));
  return lines;
}

TEST(ContentLines, UnfoldKeepsTheLineEachBeganOn) {
  std::vector<LogicalLine> lines =
      unfold("BEGIN:VCARD\r\nNOTE:one\r\n  two\r\n\tthree\n\nFN:x\rEND:VCARD");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].text, "NOTE:one twothree");
  EXPECT_EQ(lines[1].line, 2);
  EXPECT_EQ(lines[2].text, "FN:x");
  EXPECT_EQ(lines[2].line, 6);
  EXPECT_EQ(lines[3].line, 7);
}

TEST(ContentLines, QuotedPrintableSoftBreakJoinsTheNextLine) {
  std::vector<LogicalLine> lines =
      unfold("NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0A=\r\nb=\r\nc\r\nFN:not joined=\r\nTEL:1");
  // A final "=" joins lines only under QUOTED-PRINTABLE; in the plain FN it is part of the value.
  // The =0D=0A stays undecoded at this step.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Abc");
  EXPECT_EQ(lines[1].text, "FN:not joined=");
}

TEST(ContentLines, OverlongLineIsAnErrorWithItsLine) {
  std::string text = "BEGIN:VCARD\r\nPHOTO:" + std::string(kMaxLineBytes, 'A') + "\r\n";
  std::vector<LogicalLine> lines;
  std::optional<Problem> p = unfoldLines(text, lines);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->line, 2);
}

TEST(ContentLines, ParsesGroupsAndParameters) {
  std::optional<ContentLine> c = parseContentLine(
      {3, "item1.tel;type=WORK,fax;X-LABEL=\"a;b:c,d\";PREF:+1 555:0100"});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->group, "item1");
  EXPECT_EQ(c->name, "TEL");
  EXPECT_EQ(c->value, "+1 555:0100");
  ASSERT_EQ(c->parameters.size(), 3u);
  EXPECT_EQ(c->parameters[0].values, (std::vector<std::string>{"WORK", "fax"}));
  EXPECT_EQ(c->parameters[1].values, (std::vector<std::string>{"a;b:c,d"}));
  EXPECT_TRUE(c->hasValue("TYPE", "pref"));  // a bare vCard 2.1 type
  EXPECT_TRUE(parseContentLine({1, "NOTE;QUOTED-PRINTABLE:x"})->hasValue("ENCODING", "quoted-printable"));
  // In turn: no colon, no property name, a quote left open, a parameter without a name.
  for (std::string_view bad : {"no colon", ":value", "TEL;TYPE=\"open:x", "TEL;=x:y"})
    EXPECT_FALSE(parseContentLine({1, std::string(bad)})) << bad;
}

TEST(ContentLines, EscapesRoundTrip) {
  const std::string text = "a\\b,c;d\r\ne\nf";
  // CRLF and a lone LF are both written as \n, so the way back gives LF for either.
  EXPECT_EQ(escapeText(text), "a\\\\b\\,c\\;d\\ne\\nf");
  EXPECT_EQ(unescapeText(escapeText(text)), "a\\b,c;d\ne\nf");
  // An unknown escape such as \q keeps its backslash.
  EXPECT_EQ(unescapeText("x\\Ny\\:z\\q"), "x\ny:z\\q");
  std::vector<std::string_view> parts = splitEscaped("Smith\\;Jones;John;;", ';');
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(unescapeText(parts[0]), "Smith;Jones");
  EXPECT_EQ(parseContentLine({1, "TEL;TYPE=\"Car ^'2^'^n^^\":1"})->parameters[0].values[0],
            "Car \"2\"\n^");  // caret-encoded
}

TEST(ContentLines, FoldsAt75OctetsOnCharacterBoundaries) {
  // Characters of one, two and three bytes. After "NOTE:" 70 octets are left on the first line: 23
  // three-byte characters and one octet over, so that fold must come early.
  for (const std::string& piece : {std::string("x"), std::string("\xC3\xA9"), std::string("\xE2\x82\xAC")}) {
    std::string line = "NOTE:";
    while (line.size() < 400) line += piece;
    std::string out;
    appendFolded(out, line);
    std::string joined;
    std::size_t at = 0;
    while (at < out.size()) {
      const std::size_t end = out.find("\r\n", at);
      const std::string_view physical(out.data() + at, end - at);
      EXPECT_LE(physical.size(), kFoldOctets);
      // A byte of the form 10xxxxxx continues a UTF-8 character, so finding one at the start of a
      // line, after the fold's space, means that a character was cut in two.
      EXPECT_NE(static_cast<unsigned char>(physical[at == 0 ? 0 : 1]) & 0xC0, 0x80) << "split sequence";
      joined += at == 0 ? physical : physical.substr(1);
      at = end + 2;
    }
    EXPECT_EQ(joined, line);
    EXPECT_EQ(unfold(out)[0].text, line);
  }
}

}  // namespace
}  // namespace quillet::interchange
