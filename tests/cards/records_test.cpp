/*
 * Checks how a card record derives its two list texts and how it lies in memory. A table of cases
 * fills a cleared record, runs BuildListKeys and compares both texts and the list flag. The layout
 * tests then read single bytes at fixed offsets, since those bytes are what is stored, and check
 * that field labels agree with the key labels.
 */
#include "cards/records.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fixed_text.h"

namespace quillet::cards {
namespace {

using base::assignFixed;
using base::clip;
using base::textOf;

// Name, company and flag go in; the two texts and the flag come out, as the flag may change on the
// way.
struct ListKeyCase {
  std::string_view what;
  std::string last, first, company;
  unsigned char listIn;
  std::string nameKey, companyKey;
  unsigned char listOut;
};

const std::string kLast30 = "Abcdefghijklmnopqrstuvwxyzabcd";
const std::string kFirst20 = "Klmnopqrstuvwxyzklmn";
// 28 letters and a two-byte character make 30 bytes; below, 17 letters, two bytes and one more
// letter make 20.
const std::string kUtf8Last = std::string(28, 'a') + "\xC3\xA9";         // 30 bytes
const std::string kUtf8First = std::string(17, 'b') + "\xC3\xBC" + "c";  // 20 bytes

// The company text is built only when the flag is set and there is a company. With a name but no
// company the flag falls to 0; with nothing at all it stays 1. A text is cut at 50 bytes, and
// never inside a character: 30 + 2 + 17 is 49, the two-byte character would end at 51, so it is
// dropped whole.
TEST(BuildListKeys, DerivesListTexts) {
  const ListKeyCase cases[] = {
      {"all set", "Smith", "John", "Acme", 1, "Smith, John (Acme)", "Acme (John Smith)", 1},
      {"no first name", "Smith", "", "Acme", 0, "Smith (Acme)", "", 0},
      {"first name only", "", "John", "", 1, ", John", "", 0},
      {"company only", "", "", "Acme", 1, "", "Acme", 1},
      {"no company, not listed", "Smith", "John", "", 0, "Smith, John", "", 0},
      {"no company, listed", "Smith", "John", "", 1, "Smith, John", "", 0},
      {"nothing at all", "", "", "", 1, "", "", 1},
      {"first name only, company", "", "John", "Acme", 1, ", John (Acme)", "Acme (John)", 1},
      {"last name only, listed", "Smith", "", "Acme", 1, "Smith (Acme)", "Acme (Smith)", 1},
      {"inner blanks kept", "van Dijk", "Anna Maria", "De Vries BV", 1,
       "van Dijk, Anna Maria (De Vries BV)", "De Vries BV (Anna Maria van Dijk)", 1},
      {"cut at 50", kLast30, kFirst20, "Acme", 1, kLast30 + ", " + kFirst20.substr(0, 18),
       ("Acme (" + kFirst20 + " " + kLast30).substr(0, 50), 1},
      {"cut before a UTF-8 character", kUtf8Last, kUtf8First, "", 0,
       kUtf8Last + ", " + std::string(17, 'b'), "", 0},
  };
  for (const ListKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    CardRecord r;
    ClearRecord(r);
    assignFixed(r.LASTNAME, c.last);
    assignFixed(r.FIRSTNAME, c.first);
    assignFixed(r.COMPANY, c.company);
    r.LISTBYCOMPANY = c.listIn;
    // Old texts stand in both keys, so a case expecting an empty key passes only if BuildListKeys
    // overwrites it.
    assignFixed(r.NAMEKEY, "stale");
    assignFixed(r.COMPANYKEY, "stale");

    BuildListKeys(r);

    // Compared at the full 50 bytes, so the blank padding is checked too.
    EXPECT_EQ(textOf(r.NAMEKEY), base::fixedText(c.nameKey, 50));
    EXPECT_EQ(textOf(r.COMPANYKEY), base::fixedText(c.companyKey, 50));
    EXPECT_EQ(r.LISTBYCOMPANY, c.listOut);
  }
}

TEST(CardRecordLayout, BytesAreTheStoredRecord) {
  CardRecord r;
  ClearRecord(r);
  // Clearing sets number bytes to zero and text bytes to blanks, so the two kinds are checked
  // apart.
  EXPECT_EQ(r.bytes()[0], 0);
  EXPECT_EQ(r.bytes()[197], 0);
  EXPECT_EQ(r.bytes()[17], ' ');
  EXPECT_EQ(r.bytes()[812], ' ');
  EXPECT_EQ(r.created(), Stamp{});

  r.setCreated({71592, -1});
  r.CHANGEDTIME = 8640000;
  const auto b = r.bytes();
  // Numbers are stored low byte first: 71592 is 0x000117A8, giving A8 17 01 00, and -1 gives four
  // FF bytes.
  const unsigned char expected[] = {0xA8, 0x17, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<unsigned char>(b[1 + i]), expected[i]) << i;
  EXPECT_EQ(static_cast<unsigned char>(b[13]), 0x00);
  // 8640000 is 0x0083D600, so bytes 13 to 15 are 00, D6, 83.
  EXPECT_EQ(static_cast<unsigned char>(b[14]), 0xD6);
  EXPECT_EQ(static_cast<unsigned char>(b[15]), 0x83);
  EXPECT_EQ(r.created(), (Stamp{71592, -1}));
  // Times compare as signed numbers: as unsigned ones, -1 would come after 0.
  EXPECT_LT(r.created(), (Stamp{71592, 0}));

  CardRecord copy = r;
  EXPECT_EQ(copy, r);
  copy.CONTENTS[399] = 'x';
  EXPECT_FALSE(copy == r);
}

TEST(CardRecordLayout, LabelsCarryThePrefix) {
  // The field numbers count from 1 and the table from 0, hence the minus 1.
  EXPECT_EQ(FieldLabel(kCardPrefix, kRecordFields[field::LASTNAME - 1]), "QLT:LASTNAME");
  EXPECT_EQ(FieldLabel(kChangePrefix, kRecordFields[field::CREATEDDATE - 1]), "CHG:CREATEDDATE");
  // The key labels are constants of their own, so this keeps them in step with prefix and key
  // name.
  EXPECT_EQ(std::string(kCardPrefix) + ":" + std::string(kCreatedKey.name), kCardKeyLabel);
  EXPECT_EQ(std::string(kChangePrefix) + ":" + std::string(kCreatedKey.name), kChangeKeyLabel);
}

}  // namespace
}  // namespace quillet::cards
