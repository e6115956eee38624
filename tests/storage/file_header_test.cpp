/*
 * Pins down the stored file header in three steps: where its fields lie as bytes, where the data
 * ends according to the region table, and which headers count as sound. Regions are half-open
 * ranges counted in blocks, while dataEnd gives a byte offset, 512 plus 256 for each block. Tests
 * of the last two build their headers with withRegions, so expected values can be worked out by
 * hand.
 */
#include "storage/page/file_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillet::storage {
namespace {

// A sound header of a file whose regions hold `pages[k]` pages of class k.
FileHeader withRegions(const std::vector<std::uint32_t>& pages) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setChangeCounter(1);
  std::uint32_t at = 0;
  for (int k = 1; k <= kMaxPageBlocks; ++k) {
    // Entry 0 of the list is never read, and classes past its end get no pages.
    const std::uint32_t n = k < static_cast<int>(pages.size()) ? pages[k] : 0;
    h.setRegionStart(k, at);
    // A page of class k takes k blocks, so {0, 3, 2} gives region 1 = [0, 3) and region 2 = [3,
    // 7). An empty region starts and ends where the one before it ended.
    at += n * static_cast<std::uint32_t>(k);
    h.setRegionEnd(k, at);
  }
  h.setRootPage(0);
  return h;
}

TEST(FileHeaderTest, FieldsLieAtTheirStoredOffsets) {
  FileHeader h;
  h.reset();
  h.setSignature();
  h.setLogStart(0x11223344);
  h.setLogEnd(0x55667788);
  h.setIdCounter({0x01, 0x02, 0x03, 0x04});
  h.setChangeCounter(0xA1B2C3D4);
  h.setRootPage(-1);
  h.setRegionStart(1, 0x0A0B0C0D);
  h.setRegionEnd(59, 0x01020304);

  // Starting from zeros makes the comparison also catch a setter that writes outside its own
  // field.
  std::vector<std::uint8_t> expected(kHeaderSize, 0);
  const std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> fields = {
      {0x04, {0x00, 0x02}},
      {0x06, {0x44, 0x33, 0x22, 0x11}},
      {0x0A, {0x88, 0x77, 0x66, 0x55}},
      {0x0E, {0x6B, 0x45, 0x73, 0x54}},
      {0x14, {0x01, 0x02, 0x03, 0x04}},  // big-endian, as issued
      {0x18, {0xD4, 0xC3, 0xB2, 0xA1}},
      {0x1C, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x20 + 4, {0x0D, 0x0C, 0x0B, 0x0A}},
      {0x110 + 4 * 59, {0x04, 0x03, 0x02, 0x01}},
  };
  for (const auto& [offset, bytes] : fields)
    for (std::size_t i = 0; i < bytes.size(); ++i) expected[offset + i] = bytes[i];
  EXPECT_EQ(std::vector<std::uint8_t>(h.bytes.begin(), h.bytes.end()), expected);
  EXPECT_EQ(h.rootPage(), -1);
  EXPECT_EQ(h.regionEnd(59), 0x01020304u);
}

TEST(FileHeaderTest, DataEndFollowsTheHighestNonEmptyRegion) {
  struct Case {
    std::vector<std::uint32_t> pages;  // pages per class
    std::uint32_t end;
  };
  const std::vector<Case> cases = {
      {{}, 512},      // no region holds a page
      {{0, 1}, 768},  // one one-block page
      {{0, 3, 2}, 512 + (3 + 4) * 256},
      {{0, 0, 0, 0, 0, 1}, 512 + 5 * 256},
  };
  for (const Case& c : cases) EXPECT_EQ(dataEnd(withRegions(c.pages)), c.end);

  // An empty region 59 behind a non-empty one does not count.
  FileHeader h = withRegions({0, 1});
  // Counting this region would give 512 + 7 * 256 = 2304 instead of 768.
  h.setRegionStart(59, 7);
  h.setRegionEnd(59, 7);
  EXPECT_EQ(dataEnd(h), 768u);
}

TEST(FileHeaderTest, SoundnessRejectsEveryDamageOfTheTable) {
  const std::vector<std::pair<std::string, std::function<void(FileHeader&)>>> damages = {
      {"size", [](FileHeader& h) { h.setSize(256); }},
      {"signature", [](FileHeader& h) { h.bytes[kHdrSignature] = 'K'; }},
      {"log reversed", [](FileHeader& h) { h.setLogStart(2048), h.setLogEnd(1024); }},
      {"log in lock area",
       [](FileHeader& h) { h.setLogStart(0x80000000u), h.setLogEnd(0x80000100u); }},
      {"region 0 used", [](FileHeader& h) { h.setRegionEnd(0, 1); }},
      {"region 1 moved", [](FileHeader& h) { h.setRegionStart(1, 1); }},
      {"regions overlap", [](FileHeader& h) { h.setRegionStart(2, 2); }},
      {"end before start", [](FileHeader& h) { h.setRegionEnd(3, 0); }},
      {"partial page", [](FileHeader& h) { h.setRegionEnd(59, h.regionEnd(59) + 3); }},
      {"beyond lock area",
       [](FileHeader& h) {
         // The range is exactly 59 blocks, one whole page, so its length is no reason to reject
         // it.
         h.setRegionStart(59, kMaxDataBlocks - 58);
         h.setRegionEnd(59, kMaxDataBlocks + 1);
       }},
      {"root in no region", [](FileHeader& h) { h.setRootPage(1000); }},
      {"root inside a page", [](FileHeader& h) { h.setRootPage(6); }},
      {"root negative", [](FileHeader& h) { h.setRootPage(-2); }},
  };
  // Pages of region 2 start at blocks 5 and 7, so root 6 falls inside a page and root 1000 lies
  // past them all.
  const FileHeader good = withRegions({0, 5, 2});  // region 2 = [5, 9)
  ASSERT_TRUE(headerIsSound(good));
  for (const auto& [what, damage] : damages) {
    // Each damage gets its own copy, so a rejection cannot come from an earlier one.
    FileHeader h = good;
    h.setRegionStart(59, h.regionEnd(58));
    h.setRegionEnd(59, h.regionEnd(58));
    damage(h);
    EXPECT_FALSE(headerIsSound(h)) << what;
  }

  FileHeader unplaced = good;
  unplaced.setRootPage(-1);  // a tree whose root was never placed
  EXPECT_TRUE(headerIsSound(unplaced));
  FileHeader fresh;
  fresh.reset();
  fresh.setSignature();
  EXPECT_TRUE(headerIsSound(fresh));
}

}  // namespace
}  // namespace quillet::storage
