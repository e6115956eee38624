#include "storage/page/page_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "storage/page/page_format.h"
#include "storage/tree/tree_check.h"
#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

namespace pf = page_format;
using Bytes = std::vector<std::uint8_t>;
using tree_test::keyText;
using tree_test::TestPage;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Bytes without any run of equal neighbours.
std::string varied(std::size_t n, int salt = 0) {
  std::string s;
  // Each step adds 7 modulo 26, so neighbours differ and run coding finds nothing to shorten. The
  // salt shifts the start: 3 gives "dkr" for three bytes.
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + salt) % 26));
  return s;
}

// Low byte first: 0xA3, 0x01 reads as 419.
std::uint16_t u16At(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// Passes the tree's own estimate, which has to cover the image. The child numbers of an index page
// are still zero in the result.
PageImage encode(TestPage& page, std::uint8_t level) {
  PageImage image;
  EXPECT_EQ(encodePageImage(page.root, level, static_cast<std::uint16_t>(treeEstimate(page.root, level)), image), 0);
  return image;
}

// Ends at the stored size from the header, which leaves out the padding.
Bytes recordArea(const PageImage& image, std::size_t from) {
  return Bytes(image.begin() + from, image.begin() + u16At(image, pf::kStoredSizeOffset));
}

TEST(PageImageTest, SingleRecordPageIsFramedWithBothLengths) {
  TestPage page;
  page.insert("k1", "abc");
  const PageImage image = encode(page, 0);
  // The three size fields read 23: 13 header bytes, 5 frame bytes and 5 record bytes. The first
  // record has none before it to take lengths from, so its frame gives both, total length 5 and
  // key length 2.
  const Bytes expected = cat({{0, 0, 0, 0, 23, 0, 23, 0, 23, 0, 1, 0, 0},
                              {0xC0, 5, 0, 2, 0},
                              text("k1abc"),
                              Bytes(256 - 23, 0xB0)});
  EXPECT_EQ(image, expected);
}

TEST(PageImageTest, RecordsShareTheirPrefixWithThePreviousRecord) {
  struct Case {
    const char* name;
    std::string firstKey, secondKey, secondData;
    Bytes secondFrame;
  } cases[] = {
      {"ten shared, same lengths", "0123456789AB", "0123456789CD", "", cat({{0x0A}, text("CD")})},
      {"prefix reaches into the data", "abc", "abd", "", cat({{0x02}, text("d")})},
      {"other key length", "abc", "abcd", "", cat({{0x80 | 0x40 | 3, 4, 0, 4, 0}, text("d")})},
      {"other total length only", "abc", "abd", "xy", cat({{0x80 | 2, 5, 0}, text("dxy")})},
      {"nothing shared", "abc", "b", "", cat({{0x80 | 0x40, 1, 0, 1, 0}, text("b")})},
  };
  for (const Case& c : cases) {
    TestPage page;
    page.insert(c.firstKey);
    page.insert(c.secondKey, c.secondData);
    const PageImage image = encode(page, 0);
    const std::size_t second = pf::kPageHeaderSize + 5 + c.firstKey.size();
    EXPECT_EQ(recordArea(image, second), c.secondFrame) << c.name;
  }
}

TEST(PageImageTest, AtMostSixtyThreeBytesAreShared) {
  TestPage page;
  const std::string common = varied(100);
  page.insert(common + "x" + varied(19, 3));
  page.insert(common + "y" + varied(19, 3));
  const PageImage image = encode(page, 0);
  const std::size_t second = pf::kPageHeaderSize + 5 + 120;
  EXPECT_EQ(image[second], 0x3F);
  EXPECT_EQ(recordArea(image, second + 1), text((common + "y" + varied(19, 3)).substr(63)));
}

TEST(PageImageTest, IndexPageKeepsChildNumbersBeforeTheRecords) {
  TestPage page;
  // The -2 checks that a negative child number passes unchanged through its four stored bytes.
  const std::pair<const char*, std::int32_t> separators[] = {{"", 5}, {"m", 9}, {"t", -2}};
  for (auto [key, child] : separators) page.insert(key);
  for (auto [key, child] : separators) page.find(key)->setChildPageNumber(child);
  PageImage image = encode(page, 1);
  // In an index page a record counts 5 frame bytes, 4 bytes of child number and its key: 9 for the
  // empty key, 10 each for "m" and "t".
  EXPECT_EQ(u16At(image, pf::kSizeEstimateOffset), 13 + 9 + 10 + 10);
  EXPECT_EQ(image[pf::kLevelOffset], 1);
  EXPECT_EQ(Bytes(image.begin() + 13, image.begin() + 25), Bytes(12, 0));  // filled in when written
  storeChildPageNumbers(image, page.root);
  EXPECT_EQ(Bytes(image.begin() + 13, image.begin() + 25),
            (Bytes{5, 0, 0, 0, 9, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  // Records start at 25, after the header and three child numbers. "t" has the same lengths as "m"
  // but shares no byte with it, hence the single frame byte 0.
  EXPECT_EQ(recordArea(image, 25), cat({{0xC0, 0, 0, 0, 0}, {0xC0, 1, 0, 1, 0}, text("m"), {0x00}, text("t")}));

  tree_test::Sentinel sentinel;
  DecodedPage decoded;
  ASSERT_EQ(decodePageImage(image, sentinel.get(), decoded), 0);
  EXPECT_EQ(decoded.level, 1);
  std::vector<std::int32_t> children;
  for (RecordNode* n = firstNode(decoded.tree); n; n = inPageSuccessor(n)) children.push_back(n->childPageNumber());
  EXPECT_EQ(children, (std::vector<std::int32_t>{5, 9, -2}));
  freePageTree(decoded.tree);
}

TEST(PageImageTest, CodedFormIsKeptOnlyWhenItSavesABlock) {
  // Whole blocks of 256 decide. The third page has 419 plain bytes, and without its run of 100
  // still more than 300, two blocks either way. The last has 519 bytes in three blocks and fits
  // into one when coded.
  struct Case {
    const char* name;
    std::string data;
    bool coded;
  } cases[] = {
      {"no run", varied(600), false},
      {"four equal bytes", "zzzz", false},
      {"run saves bytes but no block", varied(300) + std::string(100, 'q'), false},
      {"run saves a block", varied(100) + std::string(400, 'q'), true},
  };
  for (const Case& c : cases) {
    TestPage page;
    page.insert("k", c.data);
    const PageImage image = encode(page, 0);
    const std::size_t plain = u16At(image, pf::kPlainSizeOffset), stored = u16At(image, pf::kStoredSizeOffset);
    EXPECT_EQ(plain, 13 + 5 + 1 + c.data.size()) << c.name;
    // A stored size below the plain size is what marks the coded form.
    EXPECT_EQ(stored < plain, c.coded) << c.name;
    EXPECT_EQ(image.size(), (stored + 255) / 256 * 256) << c.name;
    EXPECT_TRUE(std::all_of(image.begin() + stored, image.end(), [](std::uint8_t b) { return b == 0xB0; }));
  }
}

TEST(PageImageTest, CodedPageBytes) {
  TestPage page;
  page.insert("k", std::string(400, 'z'));
  const PageImage image = encode(page, 0);
  // The plain size 0x01A3 is 419: 13 + 5 + 1 + 400. The coded area starts with a literal of 7
  // bytes, up to the first z. The repeat number 0x8F 0x03 has seven bits in each byte, low ones
  // first: 15 + 3 * 128 = 399 more z. The stored size is 13 + 11 = 24.
  const Bytes expected = cat({{0, 0, 0, 0, 24, 0, 0xA3, 0x01, 0xA3, 0x01, 1, 0, 0},
                              {0x07, 0xC0, 0x91, 0x01, 0x01, 0x00, 'k', 'z', 0x8F, 0x03, 0x00},
                              Bytes(256 - 24, 0xB0)});
  EXPECT_EQ(image, expected);
}

TEST(PageImageTest, SerializeRefusesPagesBeyondTheirEstimateOrTheBlockLimit) {
  TestPage page;
  page.insert("k", varied(200));
  PageImage image;
  // The page needs 13 + 5 + 201 = 219 bytes, more than the 100 its caller allows.
  EXPECT_EQ(encodePageImage(page.root, 0, 100, image), pf::kErrorOverEstimate);
  TestPage big;
  // Three records of 5101 bytes, without runs or shared prefixes, make 15323 bytes or 60 blocks.
  // The estimate of 60000 is set high so that the block limit is what refuses the page.
  for (int i = 0; i < 3; ++i) big.insert(std::string(1, 'a' + i), varied(5100, i));
  EXPECT_EQ(encodePageImage(big.root, 0, 60000, image), pf::kErrorImageTooLong);
}

// Random pages of shared prefixes and runs survive serialize + decode, and a
// decoded page serializes to the same image.
TEST(PageImageTest, RandomPagesRoundTrip) {
  const unsigned seed = tree_test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  tree_test::Sentinel sentinel;
  for (int round = 0; round < 200; ++round) {
    TestPage page;
    const std::uint8_t level = rng() % 3 == 0 ? 1 + rng() % 3 : 0;
    std::set<std::string> keys;
    // Zero is among the sizes, so empty pages are covered as well.
    const int n = rng() % 40;
    while (static_cast<int>(keys.size()) < n) {
      // Long runs of p give shared prefixes beyond the 63 bytes a frame can count; the set keeps
      // out duplicate keys, which decoding would refuse.
      std::string k = std::string(rng() % 70, 'p') + varied(rng() % 5, rng() % 26);
      if (keys.insert(k).second)
        page.insert(k, level ? "" : std::string(rng() % 4 == 0 ? rng() % 300 : rng() % 5, 'a' + rng() % 3));
    }
    std::int32_t child = -7;
    // The numbers run -4, -1, 2 and on, so negative and positive children both occur.
    for (RecordNode* r = firstNode(page.root); r; r = inPageSuccessor(r)) r->setChildPageNumber(child += 3);
    PageImage image = encode(page, level);
    if (level != 0) storeChildPageNumbers(image, page.root);

    DecodedPage decoded;
    ASSERT_EQ(decodePageImage(image, sentinel.get(), decoded), 0);
    ASSERT_EQ(checkPageTree(decoded.tree), "");
    EXPECT_EQ(decoded.level, level);
    EXPECT_EQ(decoded.sizeEstimate, treeEstimate(page.root, level));
    EXPECT_EQ(subtreeCount(decoded.tree), keys.size());
    if (!keys.empty()) {
      EXPECT_EQ(keyText(*decoded.tree), *std::next(keys.begin(), keys.size() / 2));  // median at the root
    }
    // Runs until both trees are used up, so that a tree which ends early fails the check inside
    // the loop.
    for (RecordNode *a = firstNode(page.root), *b = firstNode(decoded.tree); a || b;
         a = inPageSuccessor(a), b = inPageSuccessor(b)) {
      ASSERT_TRUE(a && b);
      ASSERT_TRUE(std::equal(a->all().begin(), a->all().end(), b->all().begin(), b->all().end()));
      ASSERT_EQ(a->keyLength, b->keyLength);
      if (level != 0) {
        ASSERT_EQ(a->childPage, b->childPage);
      }
    }
    PageImage again;
    ASSERT_EQ(encodePageImage(decoded.tree, decoded.level, decoded.sizeEstimate, again), 0);
    if (level != 0) storeChildPageNumbers(again, decoded.tree);
    EXPECT_EQ(again, image);
    freePageTree(decoded.tree);
  }
}

// A hand-made image: header, then the given record area.
PageImage handImage(const Bytes& area, std::uint16_t count, std::uint16_t estimate, std::uint8_t level = 0,
                    int storedSize = -1) {
  // The default of -1 puts the plain size into both size fields, which makes the image an uncoded
  // one. Count, estimate and level go in as given, even when they contradict the area.
  PageImage image(13, 0);
  image.insert(image.end(), area.begin(), area.end());
  const std::size_t plain = image.size();
  const std::size_t stored = storedSize < 0 ? plain : static_cast<std::size_t>(storedSize);
  image[4] = stored & 0xFF, image[5] = stored >> 8;
  image[6] = plain & 0xFF, image[7] = plain >> 8;
  image[8] = estimate & 0xFF, image[9] = estimate >> 8;
  image[10] = count & 0xFF, image[11] = count >> 8;
  image[12] = level;
  image.resize((image.size() + 255) / 256 * 256, 0xB0);
  return image;
}

TEST(PageImageTest, DamagedImagesAreReportedNeverTrusted) {
  // The plain size is 23, as the second frame is a single byte, but an estimate counts 5 frame
  // bytes for each record: 13 + 7 + 7 = 27. So below, a stored size of 24 is one too high and an
  // estimate of 26 one too low.
  const Bytes good = cat({{0xC0, 2, 0, 1, 0}, text("ax"), {0x00}, text("bx")});
  struct Case {
    const char* name;
    PageImage image;
    // The check that has to stop the image, or 0 if it must decode; an image refused for another
    // reason fails the test too.
    int code;
  } cases[] = {
      {"valid", handImage(good, 2, 13 + 14), 0},
      {"shorter than a header", PageImage(12, 0), pf::kErrorImageHeader},
      {"stored size beyond the image", handImage(good, 2, 27, 0, 300), pf::kErrorImageHeader},
      {"stored size above plain size", handImage(good, 2, 27, 0, 24), pf::kErrorImageHeader},
      {"child numbers beyond stored size", handImage(good, 200, 27, 1), pf::kErrorImageHeader},
      {"count too high", handImage(good, 3, 27), pf::kErrorPlainSize},
      {"count too low", handImage(good, 1, 27), pf::kErrorPlainSize},
      {"first record lacks a length", handImage(cat({{0x80, 2, 0}, text("ax")}), 1, 20), pf::kErrorFraming},
      {"first record shares bytes", handImage(cat({{0xC1, 2, 0, 1, 0}, text("ax")}), 1, 20), pf::kErrorFraming},
      {"key longer than record", handImage(cat({{0xC0, 1, 0, 2, 0}, text("a")}), 1, 20), pf::kErrorFraming},
      {"record over the limit", handImage(cat({{0xC0, 0xF6, 0x3A, 1, 0}, text("a")}), 1, 20), pf::kErrorFraming},
      {"shares more than the previous record",
       handImage(cat({{0xC0, 1, 0, 1, 0}, text("a"), {0x80 | 3, 4, 0}, text("b")}), 2, 28), pf::kErrorFraming},
      {"record runs past the area", handImage(cat({{0xC0, 9, 0, 1, 0}, text("ax")}), 1, 27), pf::kErrorPlainSize},
      {"length cut off", handImage(cat({{0xC0, 1}}), 1, 20), pf::kErrorPlainSize},
      {"keys descending", handImage(cat({{0xC0, 1, 0, 1, 0}, text("b"), {0x00}, text("a")}), 2, 25),
       pf::kErrorKeyOrder},
      {"keys equal", handImage(cat({{0xC0, 1, 0, 1, 0}, text("b"), {0x01}}), 2, 25), pf::kErrorKeyOrder},
      {"estimate too low", handImage(good, 2, 26), pf::kErrorEstimate},
      {"estimate over the limit", handImage(good, 2, 15095), pf::kErrorEstimate},
  };
  tree_test::Sentinel sentinel;
  for (const Case& c : cases) {
    DecodedPage decoded;
    EXPECT_EQ(decodePageImage(c.image, sentinel.get(), decoded), c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(keyText(*firstNode(decoded.tree)), "a");
      freePageTree(decoded.tree);
    }
  }
}

TEST(PageImageTest, DamagedCodedAreaIsReported) {
  TestPage page;
  page.insert("k", std::string(400, 'z'));
  const PageImage good = encode(page, 0);
  struct Case {
    const char* name;
    // An offset into the image shown in CodedPageBytes. At 13 is the literal length, and 0x7F asks
    // for 127 bytes from an area of 11. At 21 and 22 is the repeat number 399: 0xFF at 21 raises
    // it to 127 + 384 = 511, and 0xFF at 22 makes it run on into a third byte.
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"literal past the coded area", 13, 0x7F},
      {"repeat past the plain size", 21, 0xFF},
      {"repeat number too long", 22, 0xFF},
  };
  tree_test::Sentinel sentinel;
  for (const Case& c : cases) {
    PageImage image = good;
    image[c.at] = c.value;
    DecodedPage decoded;
    EXPECT_EQ(decodePageImage(image, sentinel.get(), decoded), pf::kErrorCoding) << c.name;
  }
}

// Random damage to valid images never gets past the checks into a bad tree.
TEST(PageImageTest, RandomDamageIsCaught) {
  const unsigned seed = tree_test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  tree_test::Sentinel sentinel;
  std::vector<PageImage> samples;
  for (int level : {0, 1}) {
    TestPage page;
    // 37 and 101 have no common factor, so the 30 keys are all different.
    for (int i = 0; i < 30; ++i)
      page.insert("key" + std::to_string(i * 37 % 101), level ? "" : std::string(i * 11 % 90, 'a' + i % 3));
    samples.push_back(encode(page, static_cast<std::uint8_t>(level)));
  }
  // Makes sure that the leaf sample is coded; otherwise the damage would not reach the decoding of
  // runs.
  ASSERT_LT(u16At(samples[0], pf::kStoredSizeOffset), u16At(samples[0], pf::kPlainSizeOffset));  // coded
  for (int round = 0; round < 3000; ++round) {
    PageImage image = samples[rng() % samples.size()];
    for (int flips = 1 + rng() % 3; flips > 0; --flips) {
      // The bound is itself random, from 13 to 212 at most, so the header and the first records
      // are hit more often than later bytes.
      const std::size_t at = rng() % std::min<std::size_t>(image.size(), 13 + rng() % 200);
      image[at] = static_cast<std::uint8_t>(rng());
    }
    // About one image in eight is also cut short, down to 0 bytes at the extreme.
    if (rng() % 8 == 0) image.resize(rng() % image.size());
    DecodedPage decoded;
    // Damage can rewrite a byte with its old value or change only data, so success is allowed; the
    // tree must then be sound.
    if (decodePageImage(image, sentinel.get(), decoded) == 0) {
      ASSERT_EQ(checkPageTree(decoded.tree), "");
      freePageTree(decoded.tree);
    }
  }
}

}  // namespace
}  // namespace quillet::storage
