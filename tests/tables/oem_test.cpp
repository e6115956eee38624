// The ANSI (Windows-1252) and OEM (code page 437) translation tables.
#include "tables/oem.h"

#include <gtest/gtest.h>

#include "tables/record_image.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {
namespace {

TEST(Oem, TranslatesBothWays) {
  struct Case {
    uint8_t ansi;
    uint8_t oem;
  } shared[] = {{0xC9, 0x90}, {0xE9, 0x82}, {0xFC, 0x81}, {0xC7, 0x80}, {0xA3, 0x9C},
                {0xDF, 0xE1}, {0xB0, 0xF8}, {0xA0, 0xFF}, {0xF1, 0xA4}, {0xC5, 0x8F}};
  // Each pair is checked in both directions, so two ANSI characters sharing one OEM code would
  // fail here.
  for (const Case& c : shared) {
    EXPECT_EQ(ansiToOem(c.ansi), c.oem) << int(c.ansi);
    EXPECT_EQ(oemToAnsi(c.oem), c.ansi) << int(c.oem);
  }
  for (int c = 0; c < 0x80; ++c) {
    EXPECT_EQ(ansiToOem(uint8_t(c)), c);
    EXPECT_EQ(oemToAnsi(uint8_t(c)), c);
  }
}

TEST(Oem, MissingCharactersFallBack) {
  EXPECT_EQ(ansiToOem(0xC0), 'A');  // A-grave is not in code page 437
  EXPECT_EQ(ansiToOem(0x80), '?');  // euro sign
  EXPECT_EQ(oemToAnsi(0xC4), '-');  // box drawing, horizontal
  EXPECT_EQ(oemToAnsi(0xB3), '|');
  EXPECT_EQ(oemToAnsi(0xC5), '+');
}

TEST(Oem, EveryOemCharacterFromAnsiComesBack) {
  for (int c = 0; c < 256; ++c) {
    uint8_t oem = ansiToOem(uint8_t(c));
    // Results below 0x80 are left out because a fallback cannot be undone: 0xC0 becomes 'A', and
    // 'A' comes back as itself.
    if (oem >= 0x80) {
      EXPECT_EQ(oemToAnsi(oem), c) << c;
    }
  }
}

}  // namespace
}  // namespace quillet::tables

namespace quillet::tables {
namespace {

TEST(Oem, RecordImageTranslatesTextFieldsOnly) {
  TableDescription d;
  auto field = [](uint8_t type, uint16_t offset, uint16_t size, uint16_t overlay = 0) {
    FieldInfo f;
    f.type = type;
    f.offset = offset;
    f.size = size;
    f.overlay = overlay;
    return f;
  };
  d.recordLength = 10;
  // The fields cover bytes 0-3, 4-5, 6-8 and 9. The fourth one is a string laid over the long.
  d.fields = {field(kTypeLong, 0, 4), field(kTypeString, 4, 2), field(kTypePString, 6, 3),
              field(kTypeString, 0, 4, 1), field(kTypeCString, 9, 1)};
  Bytes image = {0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 'a', 0xC9, 0xC9, 'b', 0xE9};
  Bytes stored = image;
  recordToOem(d, stored);
  // The long keeps its bytes even though a string overlays it, and byte 6 stays C9 because it is
  // the length byte of the Pascal string. Bytes 4, 7 and 9 are text and change.
  EXPECT_EQ(stored, (Bytes{0xC9, 0xC9, 0xC9, 0xC9, 0x90, 'a', 0xC9, 0x90, 'b', 0x82}));
  recordFromOem(d, stored);
  EXPECT_EQ(stored, image);
}

}  // namespace
}  // namespace quillet::tables
