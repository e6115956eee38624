// The card file check: a sound file passes, a card with two live versions
// (one created stamp, DELETED = 0 twice) is reported, and a file that
// cannot be opened says so without a check.
#include "cards/card_file_check.h"

#include <gtest/gtest.h>

#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::CardSpec;
using testing::MakeCardFile;
using testing::Scratch;

constexpr Stamp kExport{80000, 100};
constexpr Stamp kAnn{80001, 200};
constexpr Stamp kBo{80001, 300};

TEST(CardFileCheck, OneLiveVersionPerCardIsSoundTwoAreReported) {
  struct Case {
    const char* name;
    std::vector<CardSpec> cards;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"versions of one card, the last live",
       {{"Adams", kAnn, kAnn, true},
        {"Adams", kAnn, {80002, 1}, true},
        {"Adams", kAnn, {80003, 1}},
        {"Baker", kBo, kBo}},
       {}},
      {"two live versions",
       {{"Adams", kAnn, kAnn}, {"Baker", kBo, kBo}, {"Adams", kAnn, {80002, 1}}},
       {"card created 80001/200: more than one live version"}},
      {"three live versions, reported once",
       {{"Adams", kAnn, kAnn}, {"Adams", kAnn, {80002, 1}}, {"Adams", kAnn, {80003, 1}}},
       {"card created 80001/200: more than one live version"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const std::string path = scratch.file("cards.qlt");
    MakeCardFile(path, kExport, c.cards);
    CardFileCheck check = CheckCardFile(path);
    EXPECT_EQ(check.openError, 0u) << check.openErrorText;
    EXPECT_EQ(check.problems, c.problems);
    EXPECT_EQ(check.sound(), c.problems.empty());
  }
}

TEST(CardFileCheck, AFileThatCannotBeOpenedIsNotChecked) {
  Scratch scratch;
  CardFileCheck check = CheckCardFile(scratch.file("none.qlt"));
  EXPECT_NE(check.openError, 0u);
  EXPECT_FALSE(check.openErrorText.empty());
  EXPECT_TRUE(check.problems.empty());
  EXPECT_FALSE(check.sound());
}

}  // namespace
}  // namespace quillet::cards
