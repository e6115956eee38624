// A change export onto a change file name: whatever stops it (a kill at
// any write, a full disk, a failing step of the replacement), the name
// shows the earlier change file whole, or nothing when there was none, and
// never a part of the new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cards/change_exchange.h"
#include "storage/os/fault_file_system.h"
#include "storage/os/replacement_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::AllRecords;
using testing::CardSpec;
using testing::MakeCardFile;
using testing::TestFile;
using Step = storage::FailingStepFileSystem::Step;

constexpr std::size_t kSmallBatches = 40;  // several commits per export
constexpr Stamp at(std::int32_t date, std::int32_t time) { return {date, time}; }

// SetUp makes a source of 200 cards, a one-record change file to stand in the way, and the record
// sets both outcomes are judged by. Each test then exports over a copy of the earlier file, or
// over no file, and compares what the name shows with those sets.
class ChangeFileReplacement : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<CardSpec> cards;
    // The first stamps run from (10, 1) to (10, 200), so no two cards share one, and all stamps
    // lie after the (4, 0) that exportTo passes, so every card is expected in the export.
    for (int i = 0; i < 200; ++i) cards.push_back({"Card" + std::to_string(1000 + i), at(10, i + 1), at(20, 1)});
    MakeCardFile(path("cards.qlt"), at(4, 0), cards);
    // One record with a name no card has: the earlier set can never equal the complete one.
    MakeCardFile(path("earlier.qlt"), at(30, 0), {{"Earlier", at(9, 1), at(9, 2)}});
    earlier = AllRecords(path("earlier.qlt"));
    // The reference comes from an export with no fault installed. The check for 200 records
    // matters, because a reference that had itself lost cards would let a partial file pass as
    // complete.
    ASSERT_EQ(exportTo(path("complete.qlt")), "");
    complete = AllRecords(path("complete.qlt"));
    ASSERT_EQ(complete.size(), 200u);
  }

  std::string path(const std::string& name) const { return scratch.file(name); }

  // Exports every card to `target`; answers the failures reported.
  std::string exportTo(const std::string& target) {
    TestFile card(path("cards.qlt")), change(target, true);
    std::string failures;
    // Answered as text like any other failure, so a test expecting the empty string stops here
    // too.
    if (card.op(tables::kOpenTable, tables::kModeOpenDenyWrite) != 0) return "card file not opened";
    ExchangeFiles files{card.declaration, card.record, change.declaration, change.record};
    ExportResult r = ExportChanges(
        files, at(4, 0), std::nullopt, at(80000, 100),
        [&](const ExchangeFailure& f) { failures += std::string(f.message) + ": " + f.text + "\n"; }, kSmallBatches);
    if (!failures.empty() && r.complete) failures += "complete after a failure\n";
    card.op(tables::kCloseTable);
    return failures;
  }

  // Hidden new files left beside `target`.
  std::vector<std::string> leftovers(const std::string& target) const {
    std::vector<std::string> found;
    const std::string prefix = storage::temporaryPrefixFor(target);
    // The prefix is compared with bare file names in the target's own folder. Directory order is
    // unspecified, so the answer is only fit for comparing with an empty list.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
      if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path().filename().string());
    return found;
  }

  // The name shows the earlier file, or nothing where there was none, or
  // the complete new one.
  void expectWholeOrOld(const std::string& target, bool hadEarlier) {
    if (!std::filesystem::exists(target)) {
      EXPECT_FALSE(hadEarlier) << "the earlier change file is gone";
      return;
    }
    const std::vector<std::string> shown = AllRecords(target);
    // The earlier set counts only where an earlier file was put; without that condition, its
    // records under a new name would pass.
    EXPECT_TRUE((hadEarlier && shown == earlier) || shown == complete)
        << "a change file of " << shown.size() << " records under the final name";
  }

  testing::Scratch scratch;
  std::vector<std::string> earlier, complete;
};

TEST_F(ChangeFileReplacement, AKillOrAFullDiskAtAnyWriteLeavesNoPartialChangeFile) {
  const std::string target = path("changes.qlt");
  // The trial run in a child process only counts the writes. The target it leaves is removed at
  // the start of the first round.
  const std::uint64_t writes = testing::WritesInChild([&] { (void)exportTo(target); });
  // With a count near zero the loops below would hardly run and the test would pass without having
  // cut anything.
  ASSERT_GT(writes, 10u);

  using Kind = storage::FaultPlan::Kind;
  // Samples about 40 cuts over the export: 400 writes give a step of 10 and cuts at 1, 11, up to
  // 391. Below 40 writes the division gives 0, and the maximum of 1 keeps the loop advancing.
  const std::uint64_t step = std::max<std::uint64_t>(1, writes / 40);
  for (Kind kind : {Kind::kPowerCut, Kind::kFullDisk}) {
    for (bool hadEarlier : {true, false}) {
      for (std::uint64_t cut = 1; cut <= writes; cut += step) {
        SCOPED_TRACE((kind == Kind::kPowerCut ? "killed at write " : "disk full at write ") + std::to_string(cut) +
                     (hadEarlier ? " over an earlier change file" : " of a new change file"));
        // Removing comes first because copy_file without options fails on a name that exists.
        std::filesystem::remove(target);
        if (hadEarlier) std::filesystem::copy_file(path("earlier.qlt"), target);
        // The fault plan is installed inside the child, so it ends with it and the checks below
        // read the files without faults.
        const int status = testing::InChild([&] {
          storage::installFaultPlan({kind, cut, 0});
          (void)exportTo(target);
        });
        EXPECT_TRUE(status == 0 || status == storage::kPowerCutExitStatus) << status;
        expectWholeOrOld(target, hadEarlier);
        // A full disk is reported and cleaned up at once; what a kill left
        // is removed by the next export to the same name.
        if (kind == Kind::kFullDisk) {
          EXPECT_EQ(leftovers(target), std::vector<std::string>{});
        }
      }
    }
  }
  // Whatever state the rounds left, an export without a fault must succeed, show all 200 cards and
  // leave no hidden file.
  ASSERT_EQ(exportTo(target), "");
  EXPECT_EQ(AllRecords(target), complete);
  EXPECT_EQ(leftovers(target), std::vector<std::string>{});
}

TEST_F(ChangeFileReplacement, AFailingStepOfTheReplacementKeepsTheEarlierFile) {
  struct Case {
    Step step;
    std::uint16_t code;
    // Part of the expected report, found by substring; the bare "Can't" leaves open which message
    // a failed write or commit ends in.
    const char* message;
  } cases[] = {
      {Step::kCreate, storage::dos::kDiskFull, "Can't Create Export File"},
      {Step::kCreate, storage::dos::kAccessDenied, "Can't Create Export File"},
      {Step::kWrite, storage::dos::kDiskFull, "Can't"},
      {Step::kCommit, storage::dos::kAccessDenied, "Can't"},
      {Step::kReplace, storage::dos::kDiskFull, "Can't Write Export File"},
      {Step::kReplace, storage::dos::kSharingViolation, "Can't Write Export File"},
  };
  const std::string target = path("changes.qlt");
  for (const Case& c : cases) {
    for (bool hadEarlier : {true, false}) {
      SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + " fails with " + std::to_string(c.code) +
                   (hadEarlier ? " over an earlier change file" : " of a new change file"));
      std::filesystem::remove(target);
      if (hadEarlier) std::filesystem::copy_file(path("earlier.qlt"), target);
      storage::FailingStepFileSystem failing(storage::fileSystem(), c.step, 1, c.code);
      storage::DosFileSystem* previous = storage::setFileSystem(&failing);
      const std::string failures = exportTo(target);
      // Put back before the checks, which read files themselves, and before the local object the
      // pointer leads to goes out of scope.
      storage::setFileSystem(previous);
      // Shows that the export reached the chosen step; otherwise the case would prove nothing
      // about it.
      EXPECT_GT(failing.failures(), 0u);
      EXPECT_NE(failures.find(c.message), std::string::npos) << failures;
      // Stricter than expectWholeOrOld: after a failed step not even a complete new file may stand
      // under the name.
      EXPECT_EQ(std::filesystem::exists(target), hadEarlier);
      if (hadEarlier) {
        EXPECT_EQ(AllRecords(target), earlier);
      }
      EXPECT_EQ(leftovers(target), std::vector<std::string>{});
    }
  }
}

// Wins the race against the export: the moment the hidden file is made, it
// is swapped for a link to another card file, as someone who may write to
// the folder could do.
class SwapForLink final : public storage::ForwardingFileSystem {
 public:
  SwapForLink(storage::DosFileSystem& base, std::string victim)
      : ForwardingFileSystem(base), victim_(std::move(victim)) {}
  std::uint16_t createNew(const std::string& path, std::uint8_t mode, std::uint32_t permissions,
                          storage::DosHandle& handle) override {
    const std::uint16_t r = ForwardingFileSystem::createNew(path, mode, permissions, handle);
    // The handle still leads to the file just made, now without a name, while the path leads to
    // the victim. The code returned stays that of the real creation, so the export isn't told of
    // the swap.
    if (r == 0 && ::unlink(path.c_str()) == 0 && ::symlink(victim_.c_str(), path.c_str()) == 0) ++swapped;
    return r;
  }
  int swapped = 0;

 private:
  std::string victim_;
};

TEST_F(ChangeFileReplacement, AHiddenFileSwappedForALinkIsRefusedBeforeAnythingIsWritten) {
  const std::string target = path("changes.qlt"), victim = path("earlier.qlt");
  // Bytes rather than records, so that even a write which leaves the records alike is noticed.
  const std::string victimBytes = testing::FileBytes(victim);
  SwapForLink swap(storage::fileSystem(), victim);
  storage::DosFileSystem* previous = storage::setFileSystem(&swap);
  const std::string failures = exportTo(target);
  storage::setFileSystem(previous);
  // Exactly one swap: the race took place, and the export didn't try again with a second hidden
  // file.
  ASSERT_EQ(swap.swapped, 1);
  EXPECT_NE(failures.find("Can't Create Export File: Access Denied"), std::string::npos) << failures;
  EXPECT_EQ(testing::FileBytes(victim), victimBytes);
  EXPECT_FALSE(std::filesystem::exists(target));
  // The directory listing shows links by name, so the planted link must be gone as well, while the
  // file it led to keeps its bytes.
  EXPECT_EQ(leftovers(target), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillet::cards
