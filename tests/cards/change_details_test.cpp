// Change files carry the cards' details: the export writes them beside the
// change file, paired with it by its stamp, and renames both into place
// together; the import takes them only from the pair, so details left
// beside another change file, or a change file without any, bring none.
// A card imported with a REV older than the last export still travels.
#include <gtest/gtest.h>

#include <filesystem>

#include "cards/card_file.h"
#include "cards/change_exchange.h"
#include "cards/details_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/fault_file_system.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::MakeCardFile;
using testing::withUid;
using testing::TestFile;
using testing::Scratch;

constexpr Stamp kHeader{80000, 100};
constexpr Stamp kAmes{80001, 1};
constexpr Stamp kBell{80001, 2};

// A card file, its details and a change file, open as the program has them.
struct Copy {
  explicit Copy(const std::string& path, const std::string& changePath)
      : card(path), change(changePath, FileKind::Change) {
    EXPECT_TRUE(card.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok()) << tables::errorText();
    details.attach(card.declaration());
    EXPECT_TRUE(details.open(true).ok()) << tables::errorText();
  }
  ExchangeFiles files(bool withDetails = true) {
    return {card.declaration(), card.record(), change.declaration(), change.record(),
            withDetails ? &details : nullptr};
  }
  std::string exportChanges(Stamp now, bool withDetails = true) {
    std::string failures;
    ExchangeFiles f = files(withDetails);
    (void)ExportChanges(f, {1, 1}, std::nullopt, now, collect(failures));
    return failures;
  }
  std::string importChanges() {
    std::string failures;
    ExchangeFiles f = files();
    (void)ImportChanges(f, collect(failures));
    return failures;
  }
  CardDetails of(Stamp created) {
    CardDetails d;
    EXPECT_TRUE(details.read(created, d).ok());
    return d;
  }
  static ExchangeReport collect(std::string& out) {
    return [&out](const ExchangeFailure& f) { out += std::string(f.message) + ": " + f.text + "\n"; };
  }

  CardFile card;
  CardFile change;
  DetailsFile details;
};

class ChangeDetails : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::fileBackend().setTransactionFile(scratch.file("test.tcf"));
    MakeCardFile(here, kHeader, {{"Ames", kAmes, {80002, 1}}, {"Bell", kBell, {80002, 2}}});
    MakeCardFile(there, kHeader, {});
    Copy from(here, changes);
    ASSERT_TRUE(from.details.put(kAmes, ames).ok());
    ServerState server{"ames.vcf", "\"e1\"", "d1"};
    CardDetails bell = withUid("urn:uuid:bell");
    bell.server = server;  // this copy's own
    ASSERT_TRUE(from.details.put(kBell, bell).ok());
  }

  Scratch scratch;
  const std::string here = scratch.file("here.qlt"), there = scratch.file("there.qlt");
  const std::string changes = scratch.file("changes.qlt");
  const CardDetails ames = withUid("urn:uuid:ames", {"EMAIL;TYPE=home:ames@example.org", "PHOTO:" + std::string(6000, 'p')});
};

TEST_F(ChangeDetails, TheOtherCopyGetsEachCardsUidAndPropertiesButNotItsServerState) {
  {
    Copy from(here, changes);
    ASSERT_EQ(from.exportChanges({80003, 1}), "");
  }
  EXPECT_TRUE(std::filesystem::exists(changes + "-details"));
  Copy to(there, changes);
  ASSERT_EQ(to.importChanges(), "");
  EXPECT_EQ(to.of(kAmes), ames);
  EXPECT_EQ(to.of(kBell), withUid("urn:uuid:bell"));
}

TEST_F(ChangeDetails, DetailsThatAreNotTheChangeFilesPairBringNothing) {
  {
    Copy from(here, changes);
    ASSERT_EQ(from.exportChanges({80003, 1}), "");
    // A later export without details: the details beside it are the first
    // export's, not its own.
    ASSERT_EQ(from.exportChanges({80004, 1}, false), "");
  }
  ASSERT_TRUE(std::filesystem::exists(changes + "-details"));
  Copy to(there, changes);
  ASSERT_EQ(to.importChanges(), "");
  EXPECT_EQ(testing::LiveCards(there).size(), 2u) << "the cards come all the same";
  EXPECT_TRUE(to.of(kAmes).empty());
}

// A power cut at any write of an export over an earlier pair: a change
// file is never read with details of another export.
TEST_F(ChangeDetails, ThePairIsRenamedTogetherOrPassedBy) {
  {
    Copy from(here, changes);
    ASSERT_EQ(from.exportChanges({80003, 1}), "");  // the earlier pair: Ames as above
    ASSERT_TRUE(from.details.put(kAmes, withUid("urn:uuid:ames", {"EMAIL:new@example.org"})).ok());
  }
  const std::string earlierChanges = scratch.file("earlier"), earlierDetails = scratch.file("earlier-details");
  std::filesystem::copy_file(changes, earlierChanges);
  std::filesystem::copy_file(changes + "-details", earlierDetails);
  const std::uint64_t writes = testing::WritesInChild([&] {
    Copy from(here, changes);
    (void)from.exportChanges({80004, 1});
  });
  ASSERT_GT(writes, 4u);
  for (std::uint64_t cut = 1; cut <= writes; ++cut) {
    SCOPED_TRACE("power cut at write " + std::to_string(cut) + " of " + std::to_string(writes));
    std::filesystem::copy_file(earlierChanges, changes, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(earlierDetails, changes + "-details", std::filesystem::copy_options::overwrite_existing);
    const int status = testing::InChild([&] {
      storage::installFaultPlan({storage::FaultPlan::Kind::kPowerCut, cut, 0});
      Copy from(here, changes);
      (void)from.exportChanges({80004, 1});
    });
    ASSERT_TRUE(status == 0 || status == storage::kPowerCutExitStatus) << status;
    std::filesystem::copy_file(scratch.file("there.qlt"), scratch.file("fresh.qlt"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(scratch.file("fresh.qlt-details"));
    Copy to(scratch.file("fresh.qlt"), changes);
    ASSERT_EQ(to.importChanges(), "");
    const CardDetails got = to.of(kAmes);
    // The change file names which export it is by its header's stamp.
    TestFile header(changes, true);
    ASSERT_EQ(header.op(tables::kOpenTable, tables::kModeReadDenyNone), 0);
    ASSERT_EQ(header.op(tables::kSetRecordOrder), 0);
    ASSERT_EQ(header.op(tables::kNextRecord), 0);
    const bool later = header.record.created() == Stamp{80004, 1};
    header.op(tables::kCloseTable);
    if (later)
      EXPECT_TRUE(got.empty() || got.properties == std::vector<std::string>{"EMAIL:new@example.org"}) << got.uid;
    else
      EXPECT_TRUE(got.empty() || got == ames) << got.uid;
  }
  // The second rename refused: the new change file stands beside the
  // earlier details, which it passes by.
  std::filesystem::copy_file(earlierChanges, changes, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(earlierDetails, changes + "-details", std::filesystem::copy_options::overwrite_existing);
  {
    storage::FailingStepFileSystem failing(storage::fileSystem(), storage::FailingStepFileSystem::Step::kReplace, 2,
                                           storage::dos::kAccessDenied, false);
    storage::DosFileSystem* previous = storage::setFileSystem(&failing);
    Copy from(here, changes);
    EXPECT_NE(from.exportChanges({80004, 1}), "");
    storage::setFileSystem(previous);
    ASSERT_EQ(failing.failures(), 1u);
  }
  Copy to(there, changes);
  ASSERT_EQ(to.importChanges(), "");
  EXPECT_EQ(testing::LiveCards(there).size(), 2u);
  EXPECT_TRUE(to.of(kAmes).empty()) << "the earlier export's details were taken";
}

}  // namespace
}  // namespace quillet::cards
