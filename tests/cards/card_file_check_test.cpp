// The card file check: a sound file passes, a card with two live versions
// (one created stamp, DELETED = 0 twice) is reported, and a file that
// cannot be opened says so without a check; its details file is checked
// too, rows of gone cards counted, not reported.
#include "cards/card_file_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "cards/details_file.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::CardSpec;
using testing::MakeCardFile;
using testing::Scratch;
using testing::withUid;

// The check's messages print a stamp as its two numbers with a slash, so kAnn appears as 80001/200
// in the expected problems.
constexpr Stamp kExport{80000, 100};
constexpr Stamp kAnn{80001, 200};
constexpr Stamp kBo{80001, 300};

TEST(CardFileCheck, OneLiveVersionPerCardIsSoundTwoAreReported) {
  struct Case {
    const char* name;
    // The first stamp of a spec is the card's created stamp, shared by its versions; the second
    // tells the versions apart. A trailing true marks a version as deleted, so a spec without it
    // is live.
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
    // Compares the whole list, so a card with three live versions must yield one message, not one
    // for each surplus version.
    EXPECT_EQ(check.problems, c.problems);
    EXPECT_EQ(check.sound(), c.problems.empty());
  }
}

TEST(CardFileCheck, AFileThatCannotBeOpenedIsNotChecked) {
  Scratch scratch;
  CardFileCheck check = CheckCardFile(scratch.file("none.qlt"));
  EXPECT_NE(check.openError, 0u);
  EXPECT_FALSE(check.openErrorText.empty());
  // An empty problem list alone does not mean a sound file: here nothing was checked, and sound()
  // must still be false because of the open error.
  EXPECT_TRUE(check.problems.empty());
  EXPECT_FALSE(check.sound());
}

TEST(CardFileCheck, TheDetailsFileIsCheckedAndRowsOfGoneCardsCounted) {
  // kGone has a deleted version in the card file made below, while kDeleted has no version there
  // at all and is known just from its tombstone row.
  constexpr Stamp kGone{80001, 400};
  constexpr Stamp kDeleted{80001, 500};
  CardDetails tombstone = withUid("urn:uuid:deleted");
  tombstone.server = {"deleted.vcf", "\"e1\"", "d1"};
  tombstone.tombstone = true;
  struct Case {
    const char* name;
    // Writes the details (open for writing beside the card file) and may
    // then damage them at their path.
    std::function<void(DetailsFile&, const std::string& path)> make;
    // Expected to be true even for a details file that cannot be opened: it is about the file
    // being there, not being readable.
    bool hasDetails;
    std::vector<std::string> problems;
    std::size_t goneRows = 0;
    std::size_t tombstones = 0;
  };
  const Case cases[] = {
      {"no details file", [](DetailsFile&, const std::string&) {}, false, {}},
      {"rows of live cards",
       [](DetailsFile& d, const std::string&) {
         ASSERT_TRUE(d.put(kAnn, withUid("urn:uuid:ann", {"EMAIL:ann@example.org"})).ok());
         ASSERT_TRUE(d.put(kBo, withUid("urn:uuid:bo")).ok());
         ASSERT_TRUE(d.putAddressBook({"https://dav.example.org/alice/book/", "token-1"}).ok());
       },
       true, {}},
      {"a row of a gone card and a tombstone are no faults",
       [&](DetailsFile& d, const std::string&) {
         // Of these three rows, kAnn belongs to a live card, kGone is counted as a gone row and
         // kDeleted as a tombstone. The tombstone is not counted as gone as well, which is why
         // both totals are 1.
         ASSERT_TRUE(d.put(kAnn, withUid("urn:uuid:ann")).ok());
         ASSERT_TRUE(d.put(kGone, withUid("urn:uuid:gone")).ok());
         ASSERT_TRUE(d.put(kDeleted, tombstone).ok());
       },
       true, {}, 1, 1},
      {"a row that does not decode",
       [](DetailsFile& d, const std::string& path) {
         ASSERT_TRUE(d.put(kAnn, withUid("urn:uuid:ann")).ok());
         // The details file is released before its contents are changed through the path, so that
         // the change does not go on behind an open file.
         d.release();
         testing::AddUndecodableDetailsRow(path, kBo);
       },
       true,
       {"details: row of the card created 80001/300: 90 File Is Damaged: a details row does not decode"}},
      {"a details file that is no storage file",
       [](DetailsFile& d, const std::string& path) {
         ASSERT_TRUE(d.put(kAnn, withUid("urn:uuid:ann")).ok());
         d.release();
         // Truncating replaces the whole file with 4096 letters, so the valid row put before is
         // lost and the check fails at opening, before it reads rows.
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
       },
       true, {"details: cannot open the file for its check: 36"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    tables::fileBackend().setTransactionFile(scratch.file("test.tcf"));
    const std::string path = scratch.file("cards.qlt");
    MakeCardFile(path, kExport, {{"Adams", kAnn, kAnn}, {"Baker", kBo, kBo}, {"Gone", kGone, kGone, true}});
    {
      CardFile card(path);
      ASSERT_TRUE(card.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok()) << tables::errorText();
      DetailsFile details(card.declaration());
      // Opening for writing does not by itself leave a details file behind: the case that puts no
      // row expects hasDetails to be false.
      ASSERT_TRUE(details.open(true).ok()) << tables::errorText();
      // A failed ASSERT inside make leaves just that lambda, and the check below still runs on
      // whatever was written.
      c.make(details, scratch.file("cards.qlt-details"));
    }
    CardFileCheck check = CheckCardFile(path);
    // openError speaks for the card file alone. A details file that fails to open is listed among
    // the problems instead, and makes the result unsound that way.
    EXPECT_EQ(check.openError, 0u) << check.openErrorText;
    EXPECT_EQ(check.hasDetails, c.hasDetails);
    EXPECT_EQ(check.problems, c.problems);
    EXPECT_EQ(check.sound(), c.problems.empty());
    EXPECT_EQ(check.goneRows, c.goneRows);
    EXPECT_EQ(check.tombstones, c.tombstones);
  }
}

}  // namespace
}  // namespace quillet::cards
