// Index key bytes from record images, and the key bytes of every record kind.
#include "tables/index_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/memory_store.h"
#include "tables/char_settings.h"
#include "tables/record_keys.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {
namespace {

using testing::fromHex;
using testing::hex;

// Sets only what the key code needs to find and convert a value; the other members keep their
// defaults.
FieldInfo field(uint8_t type, uint16_t size, uint16_t offset = 0) {
  FieldInfo f;
  f.type = type;
  f.size = size;
  f.offset = offset;
  return f;
}

// Copies the value as it lies in memory. The tests expect the low byte first in record images, so
// they need a little-endian machine.
template <typename T>
Bytes imageOf(T value) {
  Bytes b(sizeof(T), 0);
  std::memcpy(b.data(), &value, sizeof(T));
  return b;
}

// Takes descending before noCase, while componentBytes takes noCase before descending. Both are
// bool, so the compiler won't notice when they are swapped.
std::string component(const FieldInfo& f, const Bytes& image, bool descending = false,
                      bool noCase = false, bool oem = false) {
  return hex(componentBytes(f, image, noCase, descending, oem));
}

// A signed value is written high byte first with its top bit flipped, so that negative numbers
// sort before positive ones as bytes: -1 is FFFFFFFF and becomes 7FFFFFFF. Descending then inverts
// every bit, giving 80000000. Unsigned types keep their top bit.
TEST(IndexKey, SignedIntegersAscendingAndDescending) {
  struct Case {
    int32_t value;
    const char* ascending;
    const char* descending;
  } cases[] = {
      {-1, "7FFFFFFF", "80000000"},
      {0, "80000000", "7FFFFFFF"},
      {1, "80000001", "7FFFFFFE"},
  };
  FieldInfo f = field(kTypeLong, 4);
  for (const Case& c : cases) {
    EXPECT_EQ(component(f, imageOf(c.value)), c.ascending) << c.value;
    EXPECT_EQ(component(f, imageOf(c.value), true), c.descending) << c.value;
  }
  EXPECT_EQ(component(field(kTypeShort, 2), imageOf<int16_t>(-2)), "7FFE");
  EXPECT_EQ(component(field(kTypeULong, 4), imageOf<uint32_t>(0x01020304)), "01020304");
  EXPECT_EQ(component(field(kTypeUShort, 2), imageOf<uint16_t>(0xFFFE)), "FFFE");
}

// Key bytes compared as bytes must give the numeric order of the values.
template <typename T>
void expectSorted(const FieldInfo& f, std::vector<T> values, bool descending) {
  // The values must be passed in ascending order without duplicates, since the check looks only at
  // the order of the keys made from them.
  std::vector<Bytes> keys;
  for (T v : values) keys.push_back(componentBytes(f, imageOf(v), false, descending, false));
  if (descending) std::reverse(keys.begin(), keys.end());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // is_sorted accepts equal neighbours, so this also makes sure that no two values share a key.
  EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
}

// Covers both signs, zero and very large and small values in both directions, because negative
// floating-point numbers need different treatment: their raw bits grow as the value falls.
TEST(IndexKey, FloatsSortNumerically) {
  for (bool descending : {false, true}) {
    expectSorted(field(kTypeFloat, 4), std::vector<float>{-2.0f, -1.0f, -0.5f, 0.0f, 1.0f, 3.5f},
                 descending);
    expectSorted(field(kTypeDouble, 8), std::vector<double>{-1e300, -2.0, -1.0, 0.0, 1e-300, 7.0},
                 descending);
    expectSorted(field(kTypeLong, 4), std::vector<int32_t>{INT32_MIN, -70000, -1, 0, 1, INT32_MAX},
                 descending);
  }
}

TEST(IndexKey, PackedDecimalsSortWithSign) {
  // Sign in the first byte's high nibble; the digits follow.
  FieldInfo f = field(kTypeDecimal, 3);
  // The values are -9999, -1, 0, 1 and 1234. For -9999 the steps are F09999, 009999, 809999 and
  // 7F6666, which sorts below the 7FFFFE of -1 as it should.
  std::vector<Bytes> values = {fromHex("F0 99 99"), fromHex("F0 00 01"), fromHex("00 00 00"),
                               fromHex("00 00 01"), fromHex("00 12 34")};
  std::vector<Bytes> keys;
  for (const Bytes& v : values) keys.push_back(componentBytes(f, v, false, false, false));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(hex(keys[2]), "800000");
  EXPECT_EQ(hex(keys[1]), "7FFFFE");  // negative: nibble cleared, top bit flipped, inverted
  // Descending cancels the inversion of a negative number.
  EXPECT_EQ(hex(componentBytes(f, values[1], false, true, false)), "800001");
}

// Bytes behind the end of a text must not reach the key, or equal texts would get different keys.
// Here the two 5A bytes are replaced by zeros.
TEST(IndexKey, TextKinds) {
  Bytes cstring = fromHex("41 42 00 5A 5A");
  EXPECT_EQ(component(field(kTypeCString, 5), cstring), "4142000000");
  Bytes pstring = fromHex("02 41 42 5A 5A");
  // The count byte is left out of the key, because it would make texts sort by length first. The
  // key is filled with zeros to the full field size.
  EXPECT_EQ(component(field(kTypePString, 5), pstring), "4142000000");
  Bytes longCount = fromHex("09 41 42 43 44");  // count beyond the field: size - 1 bytes
  EXPECT_EQ(component(field(kTypePString, 5), longCount), "4142434400");
  Bytes fixed = {'A', 'b', ' '};
  EXPECT_EQ(component(field(kTypeString, 3), fixed), "416220");
  // Groups and bytes are copied as they are.
  EXPECT_EQ(component(field(kTypeGroup, 3), fromHex("01 02 03")), "010203");
  EXPECT_EQ(component(field(kTypeByte, 1), fromHex("FE")), "FE");
}

TEST(IndexKey, NoCaseAndCollation) {
  FieldInfo f = field(kTypeString, 5);
  Bytes mixed = {'S', 'm', 'i', 't', 'h'};
  Bytes upper = {'S', 'M', 'I', 'T', 'H'};
  EXPECT_EQ(component(f, mixed, false, true), component(f, upper, false, true));
  // Without noCase the second letter decides: 'M' is 4D and sorts before 'm', 6D.
  EXPECT_LT(componentBytes(f, upper, false, false, false), componentBytes(f, mixed, false, false, false));

  // charSettings() returns a reference to settings shared by all tests, so they are saved here and
  // put back at the end. The checks in between use EXPECT, which doesn't leave the function, so
  // the restoring line is reached.
  CharSettings saved = charSettings();
  // The collation replaces each byte by its sort value: 'S' becomes 7A, the code of 'z', and the
  // other letters stay as they are.
  charSettings().ansiCollation['S'] = 'z';
  EXPECT_EQ(component(f, upper), "7A4D495448");
  charSettings().oemCollation[0x90] = 0x01;  // OEM E-acute
  Bytes accented = {0xC9, 'A', ' ', ' ', ' '};  // ANSI E-acute
  // With oem set, the ANSI byte C9 is first converted to the OEM byte 90 and then looked up in the
  // OEM collation, which gives 01.
  EXPECT_EQ(component(f, accented, false, false, true), "0141202020");
  charSettings() = saved;
}

// An index record starts with the table number and the key number, followed by the components in
// the order of the key, not of the record.
TEST(IndexKey, IndexRecordsWithAndWithoutDuplicates) {
  TableDescription d;
  d.fields = {field(kTypeLong, 4, 0), field(kTypeString, 3, 4)};
  KeyInfo key;
  key.number = 2;
  // Each component is a field index and a descending flag: first the text at offset 4, ascending,
  // then the number at offset 0, descending. The number 1 becomes 80000001 and, inverted,
  // 7FFFFFFE.
  key.components = {{1, false}, {0, true}};
  Bytes image = fromHex("01 00 00 00 41 42 20");
  TableNumber t{0, 0, 0, 7};

  auto unique = buildIndexRecord(d, key, t, image, 0x0A0B0C0D, false);
  ASSERT_TRUE(unique);
  EXPECT_EQ(hex(unique->key), "0000000702" "414220" "7FFFFFFE");
  // A unique key has the record number in its data, so two records with the same values would get
  // the same index key and the clash can be seen.
  EXPECT_EQ(hex(unique->data), "0A0B0C0D");
  EXPECT_EQ(indexRecordNumber(key, unique->key, unique->data), 0x0A0B0C0Du);

  // With duplicates allowed, the record number moves to the end of the key, which keeps equal
  // values apart and leaves the data empty. indexRecordNumber looks at the same flag to know where
  // to read it.
  key.flags = kKeyDuplicates;
  auto dup = buildIndexRecord(d, key, t, image, 0x0A0B0C0D, false);
  ASSERT_TRUE(dup);
  EXPECT_EQ(hex(dup->key), "0000000702" "414220" "7FFFFFFE" "0A0B0C0D");
  EXPECT_TRUE(dup->data.empty());
  EXPECT_EQ(indexRecordNumber(key, dup->key, dup->data), 0x0A0B0C0Du);
}

TEST(IndexKey, OmitEmptyTest) {
  TableDescription d;
  d.fields = {field(kTypeString, 2, 0), field(kTypeCString, 2, 2), field(kTypeLong, 4, 4),
              field(kTypeGroup, 2, 0)};
  KeyInfo key;
  key.flags = kKeyOmitEmpty;
  key.components = {{0, false}, {1, false}, {2, false}};
  TableNumber t{0, 0, 0, 1};
  // Two blanks for the fixed text, a leading zero for the zero-terminated one, and a zero number.
  // The 41 behind the terminator doesn't count.
  Bytes empty = fromHex("20 20 00 41 00 00 00 00");
  EXPECT_TRUE(keyIsEmpty(d, key, empty));
  EXPECT_FALSE(buildIndexRecord(d, key, t, empty, 1, false));
  // Each index fills one component: 0 the fixed text, 2 the first byte of the zero-terminated
  // text, 7 the top byte of the number. One filled component is enough to keep the record in the
  // index.
  for (size_t i : {0, 2, 7}) {
    Bytes filled = empty;
    filled[i] = 'x';
    EXPECT_FALSE(keyIsEmpty(d, key, filled)) << i;
  }
  key.components = {{3, false}};  // a group is empty when blank
  EXPECT_TRUE(keyIsEmpty(d, key, fromHex("20 20")));
  EXPECT_FALSE(keyIsEmpty(d, key, fromHex("00 00")));
  // Without the omit flag, a blank record gets its index entry like any other.
  key.flags = 0;
  EXPECT_TRUE(buildIndexRecord(d, key, t, fromHex("20 20"), 1, false));
}

// Table numbers and record numbers are written high byte first, so keys sort by number. Counter
// data is not sorted by and has its low byte first: count 3 is 03 00 00 00.
TEST(RecordKeys, BytesOfEveryKind) {
  TableNumber t = tableNumberFromId(0x00010203);
  EXPECT_EQ(hex(dataRecordKey(t, 0x11223344)), "00010203F311223344");
  EXPECT_EQ(dataRecordNumber(dataRecordKey(t, 9)), 9u);
  // The key of another record kind gives no number, so a scan can tell where the data records end.
  EXPECT_FALSE(dataRecordNumber(counterKey(t, 1)));
  EXPECT_EQ(hex(counterKey(t, kKindDataRecord)), "00010203F6F3");
  EXPECT_EQ(hex(counterData({3, 0x100})), "0300000000010000");
  auto counter = parseCounter(fromHex("0300000000010000"));
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->count, 3u);
  EXPECT_EQ(counter->mark, 0x100u);
  EXPECT_FALSE(parseCounter(fromHex("03")));
  // The block number is stored low byte first, 0102 as 02 01, unlike the memo segment number in
  // the next check, which is stored as 01 02.
  EXPECT_EQ(hex(definitionBlockKey(t, 0x0102)), "00010203FA0201");
  EXPECT_EQ(hex(memoSegmentKey(t, 5, 1, 0x0102)), "00010203FC00000005010102");
  // Name records start with FE and carry no table number, because they are used to look that
  // number up. The name is capitalised, so lookups ignore case.
  EXPECT_EQ(hex(tableNameKey("people")), "FE50454F504C45");
  EXPECT_EQ(hex(tableNameData(t)), "00010203");
  EXPECT_EQ(parseTableNameData(tableNameData(t)), t);
}

// Within a table, index entries come first, then data records, counters, definition blocks and
// memos. Since a table's first byte is at most FD, the name records with FE sort behind all
// tables.
TEST(RecordKeys, TableRecordsSortInKindOrder) {
  TableNumber t = tableNumberFromId(0xFD000000);  // the largest first byte a table gets
  // An entry of key 0 with the highest bytes must still sort before anything of key 1, so a scan
  // of one key can't run into the next.
  std::vector<Bytes> keys = {kindPrefix(t, 0) + fromHex("FFFF"), kindPrefix(t, 1),
                             dataRecordKey(t, 1),    dataRecordKey(t, 2),
                             counterKey(t, kKindDataRecord), definitionBlockKey(t, 0),
                             memoSegmentKey(t, 1, 0, 0), tableNameKey("A")};
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

}  // namespace
}  // namespace quillet::tables
