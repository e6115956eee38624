// CSV rows and the address book columns, on the shapes of Google's and
// Outlook's exports and on broken input.
#include "interchange/csv.h"

#include <gtest/gtest.h>

#include "interchange/card_mapping.h"
#include "interchange/content_line.h"
#include "interchange/csv_contacts.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::interchange {
namespace {

using testing::fixture;
using testing::text;

using Fields = std::vector<std::string>;

// A problem that readCsv returns fails the calling test without stopping it, because a function
// that returns a value cannot use the ASSERT macros. The message reads p only when the check
// fails, so the empty optional of a good parse is never dereferenced.
std::vector<Fields> rowsOf(std::string_view csv) {
  std::vector<CsvRow> rows;
  std::optional<Problem> p = readCsv(csv, rows);
  EXPECT_FALSE(p) << p->line << ": " << p->text;
  std::vector<Fields> out;
  for (const CsvRow& r : rows) out.push_back(r.fields);
  return out;
}

// The separator is found per input: comma, semicolon or tab. In the last case the comma sits
// inside quotes, so the semicolon separates and "a,b" stays one field. A leading byte order mark
// is not part of the first field, and a final line end adds no empty row.
TEST(Csv, ReadsQuotedFields) {
  const struct {
    std::string_view csv;
    std::vector<Fields> rows;
  } cases[] = {
      {"a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n", {{"x, y", "say \"hi\"", "two\r\nlines"}}},
      {",,\r\n", {{"", "", ""}}},
      {"\xEF\xBB\xBFname;phone\r\nA;1\r\n", {{"name", "phone"}, {"A", "1"}}},
      {"a\tb\r\n1\t2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"\"a,b\";c;d\r\n", {{"a,b", "c", "d"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(rowsOf(c.csv), c.rows) << c.csv;
}

TEST(Csv, WrittenRowsReadBack) {
  const Fields fields = {"plain", "with, comma", "with \"quote\"", "two\r\nlines", "", "Müller"};
  std::string out;
  // Only fields holding a comma, a quote or a line break are quoted, with inner quotes doubled;
  // the empty field leaves nothing between its two commas.
  appendCsvRow(out, fields);
  EXPECT_EQ(out, "plain,\"with, comma\",\"with \"\"quote\"\"\",\"two\r\nlines\",,Müller\r\n");
  EXPECT_EQ(rowsOf(out), std::vector<Fields>{fields});
}

TEST(Csv, RowsKeepTheLineTheyBeganOn) {
  std::vector<CsvRow> rows;
  ASSERT_FALSE(readCsv("h1,h2\r\n\"a\r\nb\",c\r\nd,e\r\n", rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].line, 4);
}

TEST(CsvContacts, GoogleExport) {
  ReadResult r = readCsvContacts(fixture("google_contacts.csv"));
  ASSERT_FALSE(r.error) << r.error->text;
  ASSERT_EQ(r.contacts.size(), 2u);
  const cards::CardRecord maria = cardFromContact(r.contacts[0]).record;
  EXPECT_EQ(text(maria.NAMEKEY), "Gonzalez, Maria (Northwind Traders)");
  EXPECT_EQ(text(maria.PHONES), "Mobile: +1 555-0101\r\nMobile: +1 555-0103\r\nWork: +1 555-0102");
  // The field holds one category; the other, Book club, becomes a Categories line in the contents
  // after the notes.
  EXPECT_EQ(text(maria.CATEGORY), "Friends");
  EXPECT_EQ(text(maria.CONTENTS),
            "Met at the county fair.\r\nLikes green tea, not coffee.\r\nCategories: Book club\r\n"
            "Nickname: Mary\r\nTitle: Buyer\r\nBirthday: 1985-04-12\r\n"
            "Email (Home): maria.gonzalez@example.com\r\n"
            "Address (Home): 12 Elm Street, Springfield, IL 62701");
  const cards::CardRecord acme = cardFromContact(r.contacts[1]).record;
  EXPECT_EQ(text(acme.COMPANYKEY), "Acme Plumbing");
  EXPECT_EQ(text(acme.CATEGORY), "");
  EXPECT_EQ(r.contacts[1].line, 5);  // the row above spans three lines
}

TEST(CsvContacts, OutlookExport) {
  ReadResult r = readCsvContacts(fixture("outlook.csv"));
  ASSERT_FALSE(r.error) << r.error->text;
  ASSERT_EQ(r.contacts.size(), 1u);
  const cards::CardRecord john = cardFromContact(r.contacts[0]).record;
  EXPECT_EQ(text(john.NAMEKEY), "O'Brien, John (Blue Harbor Logistics)");
  EXPECT_EQ(text(john.PHONES),
            "Work Fax: (555) 010-3001\r\nWork: (555) 010-3000\r\nMobile: (555) 010-3999");
  EXPECT_EQ(text(john.CATEGORY), "Work");
  // Middle name and suffix are not part of NAMEKEY, so these lines are where the card keeps them.
  EXPECT_EQ(text(john.CONTENTS),
            "Says \"call me Jack\".\r\nSecond line.\r\nCategories: Golf\r\nMiddle Name: Q.\r\n"
            "Suffix: Jr.\r\nDepartment: Sales\r\nTitle: Manager\r\n"
            "Business Street: 1 Harbour Road\r\nBusiness City: Kingsbridge\r\n"
            "Business Postal Code: 4410\r\nEmail: john.obrien@example.com");
}

// The whole contents are compared, so a Birthday or Gender line made from a placeholder would fail
// the test, while the same texts stay in the name, company and contents.
TEST(CsvContacts, PlaceholderTextsAreLeftOutOfOtherColumnsOnly) {
  ReadResult r = readCsvContacts("Last Name,Company,Contents,Birthday,Gender\r\n"
                                 "Unspecified,0/0/00,unspecified,0/0/00,Unspecified\r\n");
  ASSERT_FALSE(r.error) << r.error->text;
  ASSERT_EQ(r.contacts.size(), 1u);
  const cards::CardRecord card = cardFromContact(r.contacts[0]).record;
  EXPECT_EQ(text(card.LASTNAME), "Unspecified");
  EXPECT_EQ(text(card.COMPANY), "0/0/00");
  EXPECT_EQ(text(card.CONTENTS), "unspecified");
}

TEST(CsvContacts, BrokenFilesAndRows) {
  // Grows by 1001 bytes a turn until it passes kMaxEntryBytes, so the row breaks the limit by its
  // sum and not by one field.
  std::string manyFields;  // each short, together more than one row may hold
  while (manyFields.size() <= kMaxEntryBytes) manyFields += std::string(1000, 'y') + ",";
  // For the unbalanced quote the expected line is 3, where the quote opens, not the end of the
  // file.
  const struct {
    std::string what, csv;
    int errorLine;  // 0: no error, one row passed over
  } cases[] = {
      {"unbalanced quote", "Last Name,Notes\r\nA,ok\r\nB,\"never closed\r\nC,x\r\n", 3},
      {"no name column", "Phone,Email\r\n1,a@b\r\n", 1},
      {"invalid UTF-8", "Last Name\r\nA\r\nM\xFCller\r\n", 3},
      {"field of megabytes", "Last Name\r\n" + std::string(5 << 20, 'x') + "\r\n", 2},
      {"row of megabytes of fields", "Last Name\r\nA\r\n" + manyFields + "\r\n", 3},
      {"header of too many columns", "Last Name" + std::string(5000, ',') + "\r\nA\r\n", 1},
      {"empty file", "", 1},
      {"row longer than the header", "Last Name,First Name\r\nA,B,C\r\nD,E\r\n", 0},
  };
  for (const auto& c : cases) {
    ReadResult r = readCsvContacts(c.csv);
    if (c.errorLine == 0) {
      ASSERT_FALSE(r.error) << c.what;
      // Both data rows count as read, including the three-field one passed over under a two-column
      // header.
      EXPECT_EQ(r.read, 2);
      ASSERT_EQ(r.passedOver.size(), 1u) << c.what;
      EXPECT_EQ(r.passedOver[0].line, 2);
      continue;
    }
    // Must be fatal, since the next check dereferences the error.
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_EQ(r.error->line, c.errorLine) << c.what;
  }
}

}  // namespace
}  // namespace quillet::interchange
