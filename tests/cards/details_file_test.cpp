// The details file beside a card file: rows of any length read back as
// written, a card file without one, the commit of both files together
// (whole or not at all under a power cut at any write, one file's when the
// details did not change), the load's purge with its tombstones, and the
// files New and Save As leave.
#include "cards/details_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "base/fixed_text.h"
#include "cards/card_file_names.h"
#include "cards/card_uid.h"
#include "cards/details_copy.h"
#include "cards/details_settle.h"
#include "cards/new_card_file.h"
#include "storage/os/fault_file_system.h"
#include "tables/error_codes.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::cards {
namespace {

using testing::InChild;
using testing::LiveCards;
using testing::MakeCardFile;
using testing::withUid;
using testing::Scratch;

// Details are looked up by a card's creation stamp. Ames and Bell differ only in the time part, by
// one, so a lookup that ignored it would mix up their rows.
constexpr Stamp kHeader{80000, 100};
constexpr Stamp kAmes{80001, 1};
constexpr Stamp kBell{80001, 2};

// A card file with Ames, its transaction file in the same folder.
class DetailsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set anew for each test, since every test has its own scratch folder; the commit test below
    // looks for this file name among the files written.
    tables::fileBackend().setTransactionFile(scratch.file("test.tcf"));
    MakeCardFile(cardPath, kHeader, {{"Ames", kAmes, kAmes}});
  }

  // Opens the card file and its details for writing.
  void open(CardFile& card, DetailsFile& details) {
    // The card file is opened first because the details attach to its declaration. The function
    // returns void, as the fatal assertions of gtest require.
    ASSERT_TRUE(card.run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok()) << tables::errorText();
    details.attach(card.declaration());
    ASSERT_TRUE(details.open(true).ok()) << tables::errorText();
  }

  // Reads through newly opened files, so the answer is what was stored and not what another object
  // holds. The tests call it after their own files have gone out of scope.
  CardDetails detailsOf(Stamp created) {
    CardFile card(cardPath);
    DetailsFile details;
    open(card, details);
    CardDetails d;
    EXPECT_TRUE(details.read(created, d).ok()) << tables::errorText();
    return d;
  }

  // Must stay the first member: the two paths below are initialized from it, in order of
  // declaration.
  Scratch scratch;
  const std::string cardPath = scratch.file("cards.qlt");
  const std::string detailsPath = scratch.file("cards.qlt-details");
};

TEST_F(DetailsFileTest, RowsOfAnyLengthReadBackAsWritten) {
  // A body of 122880 bytes, ending in two blanks that would be lost if the end of a row were
  // trimmed like blank-padded text.
  const std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(120 * 1024, 'Q') + "  ";
  // All cases write the row of Ames, one over the other, so their order counts: the short note
  // follows the long photo and reads back right only if no part of the photo's row is left.
  struct Case {
    const char* what;
    CardDetails details;
  } cases[] = {
      {"a UID alone", withUid("urn:uuid:0b5ba0f0-3c43-4c0e-9d0b-6a7c7c1e5a01")},
      {"a photo of many parts, ending in blanks", withUid("x", {"EMAIL;TYPE=home:a@example.org", photo})},
      {"fewer parts again", withUid("x", {"NOTE:short"})},
      {"bytes a separator could meet", withUid("a:b\n12:", {"X-ODD:\r\n\x01:", ""})},
      {"server state and a tombstone", [] {
         CardDetails d = withUid("u");
         d.server = {"ames.vcf", "\"etag-1\"", "digest"};
         d.tombstone = true;
         return d;
       }()},
  };
  CardFile card(cardPath);
  DetailsFile details;
  open(card, details);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(details.put(kAmes, c.details).ok()) << tables::errorText();
    CardDetails back;
    ASSERT_TRUE(details.read(kAmes, back).ok());
    EXPECT_EQ(back, c.details);
    CardDetails other;
    // Nothing was ever put for Bell. Reading a missing row succeeds and gives empty details; it is
    // not an error.
    ASSERT_TRUE(details.read(kBell, other).ok());
    EXPECT_TRUE(other.empty()) << "a row of another card";
  }
  const AddressBookState book{"https://dav.example.org/alice/contacts/", "token-17"};
  ASSERT_TRUE(details.putAddressBook(book).ok());
  AddressBookState bookBack;
  ASSERT_TRUE(details.readAddressBook(bookBack).ok());
  EXPECT_EQ(bookBack, book);
  std::vector<Stamp> stamps;
  ASSERT_TRUE(details.cardStamps(stamps).ok());
  EXPECT_EQ(stamps, std::vector<Stamp>{kAmes}) << "the address book's row is no card's";

  ASSERT_TRUE(details.erase(kAmes).ok());
  // The vector still holds Ames from the call above, so it comes out empty only if cardStamps
  // replaces the contents instead of adding to them.
  ASSERT_TRUE(details.cardStamps(stamps).ok());
  EXPECT_TRUE(stamps.empty());
}

TEST_F(DetailsFileTest, ACardFileWithoutDetailsHasAnEmptySetUntilTheFirstWrite) {
  // Reading only comes first: that round must leave no details file, or the check for a missing
  // file would fail in the writable round.
  for (bool writable : {false, true}) {
    SCOPED_TRACE(writable ? "for writing" : "for reading only");
    CardFile card(cardPath);
    ASSERT_TRUE(card.run(tables::kOpenTable, writable ? tables::kModeOpenDenyWrite : tables::kModeReadDenyWrite).ok());
    DetailsFile details(card.declaration());
    ASSERT_TRUE(details.open(writable).ok()) << tables::errorText();
    CardDetails d;
    ASSERT_TRUE(details.read(kAmes, d).ok());
    EXPECT_TRUE(d.empty());
    // Empty details stand for no row, so this put succeeds even when the file is open for reading
    // only.
    ASSERT_TRUE(details.put(kAmes, {}).ok()) << "erasing nothing writes nothing";
    EXPECT_FALSE(std::filesystem::exists(detailsPath));
    // The first put with content decides: writable, it succeeds and creates the file; for reading
    // only, it fails and no file appears.
    EXPECT_EQ(details.put(kAmes, withUid("u")).ok(), writable);
    EXPECT_EQ(std::filesystem::exists(detailsPath), writable);
  }
  EXPECT_EQ(detailsOf(kAmes), withUid("u"));
}

TEST_F(DetailsFileTest, ARowThatDoesNotDecodeIsReportedAsDamage) {
  {
    CardFile card(cardPath);
    DetailsFile details;
    open(card, details);
    ASSERT_TRUE(details.put(kAmes, withUid("u")).ok());
    // The details file is let go before the helper adds its row to it from outside this object.
    details.release();
    testing::AddUndecodableDetailsRow(detailsPath, kBell);
  }
  CardFile card(cardPath);
  DetailsFile details;
  open(card, details);
  CardDetails d;
  // Damage is answered for the one row asked for; the good row of Ames in the same file still
  // reads.
  EXPECT_EQ(details.read(kBell, d).code, tables::kFileDamaged);
  EXPECT_TRUE(details.read(kAmes, d).ok());
}

// A commit of a card and of its details, cut by a power failure at each of
// its writes: the files show both changes or neither.
TEST_F(DetailsFileTest, BothFilesCommitWholeOrNotAtAllAtAnyWrite) {
  // The two sets differ in UID and in size, the later one carrying over 9000 bytes, so a mixture
  // of old and new can't equal either.
  const CardDetails before = withUid("urn:uuid:before");
  const CardDetails after = withUid("urn:uuid:after", {"PHOTO:" + std::string(9000, 'p')});
  {
    CardFile card(cardPath);
    DetailsFile details;
    open(card, details);
    ASSERT_TRUE(details.put(kAmes, before).ok());
  }
  // The old state is recorded and both files copied once the block above has closed them and
  // before the first commit of Bell.
  const std::vector<std::string> oldCards = LiveCards(cardPath);
  const std::string detailsCopy = scratch.file("details.copy"), cardCopy = scratch.file("cards.copy");
  std::filesystem::copy_file(cardPath, cardCopy);
  std::filesystem::copy_file(detailsPath, detailsCopy);

  // Runs in a child process, where a failed gtest assertion wouldn't reach the parent, so each
  // step has its own exit status, 3 to 6, which the parent prints. The details are put between the
  // card file's begin and commit and have no commit of their own: the card's commit must carry
  // both.
  auto commitBoth = [&] {
    CardFile card(cardPath);
    DetailsFile details;
    open(card, details);
    if (!card.begin().ok()) _exit(3);
    ClearRecord(card.record());
    base::assignFixed(card.record().LASTNAME, "Bell");
    // Derives the list texts from the name, so it has to follow the assignment of LASTNAME.
    BuildListKeys(card.record());
    card.record().setCreated(kBell);
    card.record().setChanged(kBell);
    if (!card.run(tables::kAddRecord).ok()) _exit(4);
    if (!details.put(kAmes, after).ok()) _exit(5);
    if (!card.commit().ok()) _exit(6);
  };
  // This counting run also commits for real, which is why the new state can be read from the card
  // file right after it.
  const std::uint64_t writes = testing::WritesInChild(commitBoth);
  ASSERT_GT(writes, 4u);
  const std::vector<std::string> newCards = LiveCards(cardPath);
  // If old and new looked alike, the rounds below couldn't tell which side of the commit a cut
  // fell on.
  ASSERT_NE(newCards, oldCards);
  for (std::uint64_t cut = 1; cut <= writes; ++cut) {
    SCOPED_TRACE("power cut at write " + std::to_string(cut) + " of " + std::to_string(writes));
    // Each round starts from the same pair of files. Restoring only one of them would itself make
    // the mismatch the test looks for.
    std::filesystem::copy_file(cardCopy, cardPath, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(detailsCopy, detailsPath, std::filesystem::copy_options::overwrite_existing);
    const int status = InChild([&] {
      storage::installFaultPlan({storage::FaultPlan::Kind::kPowerCut, cut, 0});
      commitBoth();
    });
    // Status 0 means the commit finished; 3 to 6 would mean a step refused without a cut and ends
    // the test.
    ASSERT_TRUE(status == storage::kPowerCutExitStatus || status == 0) << status;
    // The card file tells which side of the commit the cut fell on, and the details must then be
    // of the same side.
    const bool cardNew = LiveCards(cardPath) == newCards;
    EXPECT_TRUE(cardNew || LiveCards(cardPath) == oldCards);
    EXPECT_EQ(detailsOf(kAmes), cardNew ? after : before) << (cardNew ? "new card, old details" : "old card, new details");
  }
}

// The names of the files written to, for telling which files a commit
// wrote (a handle is the system's file descriptor).
class WritesByFile final : public storage::ForwardingFileSystem {
 public:
  explicit WritesByFile(storage::DosFileSystem& base) : ForwardingFileSystem(base) {}
  std::uint16_t writeAt(storage::DosHandle handle, std::uint64_t position, const void* buffer, std::size_t count,
                        std::size_t& done) override {
    // The link under /proc/self/fd names the file behind a descriptor. The error code form doesn't
    // throw; a failed lookup is recorded as "(unknown)", which no expected set contains, so it
    // shows up as a mismatch.
    std::error_code error;
    const auto file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    written.insert(error ? "(unknown)" : file.filename().string());
    return ForwardingFileSystem::writeAt(handle, position, buffer, count, done);
  }
  // A set, so it tells which files were written to but not how often.
  std::set<std::string> written;
};

TEST_F(DetailsFileTest, ACommitWritesTheDetailsFileOnlyWhenTheDetailsChange) {
  const CardDetails kept = withUid("urn:uuid:kept", {"EMAIL:ames@example.org"});
  CardFile card(cardPath);
  DetailsFile details;
  open(card, details);
  // Stored before the counter is installed, so this first write isn't counted and the first case
  // puts exactly what the file already holds.
  ASSERT_TRUE(details.put(kAmes, kept).ok());
  struct Case {
    const char* what;
    CardDetails details;
    // With one file changed the transaction file isn't touched; with both changed it is written as
    // well. The unchanged case has to run first, while the stored row is still the one put above.
    std::set<std::string> written;
  } cases[] = {
      {"the same details", kept, {"cards.qlt"}},
      {"changed details", withUid("urn:uuid:kept", {"EMAIL:new@example.org"}),
       {"cards.qlt", "cards.qlt-details", "test.tcf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritesByFile counter(storage::fileSystem());
    storage::DosFileSystem* previous = storage::setFileSystem(&counter);
    ASSERT_TRUE(card.begin().ok());
    ASSERT_TRUE(card.run(tables::kGetByPointer, 2).ok()) << tables::errorText();  // Ames, after the header
    // Each case writes a different text, so the card file changes in every commit, whatever the
    // details do.
    base::assignFixed(card.record().CONTENTS, c.what);
    ASSERT_TRUE(card.run(tables::kPutRecord).ok());
    ASSERT_TRUE(details.put(kAmes, c.details).ok());
    ASSERT_TRUE(card.commit().ok()) << tables::errorText();
    storage::setFileSystem(previous);
    EXPECT_EQ(counter.written, c.written);
  }
}

TEST_F(DetailsFileTest, TheLoadPurgesRowsOfGoneCardsButKeepsThoseTheServerStillHas) {
  // Filled server state is what marks a row as known to the server; the rows made without it are
  // the ones that may be purged.
  const ServerState synced{"card.vcf", "\"e1\"", "d1"};
  auto row = [](std::string uid, ServerState server = {}, bool tombstone = false) {
    CardDetails d = withUid(std::move(uid));
    d.server = std::move(server);
    d.tombstone = tombstone;
    return d;
  };
  struct Case {
    const char* what;
    bool live;
    // Empty for the card without a UID: putting it writes nothing, so the load finds no row and
    // has to make one.
    CardDetails stored;
    CardDetails settled;  // empty: purged
  } cases[] = {
      {"a live card's row stays", true, row("u1", synced), row("u1", synced)},
      {"a live card without a UID gets one", true, {}, row("(minted)")},
      {"a live card's tombstone is lifted (delete undone)", true, row("u3", synced, true), row("u3", synced)},
      {"a gone card's row goes", false, row("u4"), {}},
      {"a gone card the server has becomes a tombstone", false, row("u5", synced), row("u5", synced, true)},
      {"a tombstone with server state stays", false, row("u6", synced, true), row("u6", synced, true)},
      {"a tombstone the sync has settled goes", false, row("u7", {}, true), {}},
  };
  std::vector<Stamp> live;
  CardFile card(cardPath);
  DetailsFile details;
  open(card, details);
  for (std::int32_t i = 0; i < std::ssize(cases); ++i) {
    // The position in the table gives the stamp: case 0 is (90000, 1), case 6 is (90000, 7). The
    // reading loop below must use the same rule.
    const Stamp at{90000, i + 1};
    if (cases[i].live) live.push_back(at);
    ASSERT_TRUE(details.put(at, cases[i].stored).ok());
  }
  SettledDetails settled;
  ASSERT_TRUE(SettleDetails(details, live, settled).ok()) << tables::errorText();
  for (std::int32_t i = 0; i < std::ssize(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    CardDetails back;
    ASSERT_TRUE(details.read({90000, i + 1}, back).ok());
    // A minted UID is random, so only its prefix is checked. The placeholder then takes its place,
    // and the comparison below still covers all other fields.
    if (cases[i].settled.uid == "(minted)") {
      EXPECT_TRUE(back.uid.starts_with(kMintedUidPrefix)) << back.uid;
      back.uid = "(minted)";
    }
    // A purged row reads back as empty details, the same as a row that never was.
    EXPECT_EQ(back, cases[i].settled);
  }
  // Purged are u4 and u7. Only u5 counts as tombstoned, since u6 was a tombstone already.
  EXPECT_EQ(settled.purged, 2u);
  EXPECT_EQ(settled.tombstoned, 1u);
  EXPECT_EQ(settled.minted, 1u);
}

TEST(CardUid, MintedUidsAreRandomVersion4Uuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string uid = MintUid();
    // 32 hexadecimal digits and 4 hyphens make 36.
    ASSERT_EQ(uid.size(), kMintedUidPrefix.size() + 36) << uid;
    ASSERT_TRUE(uid.starts_with(kMintedUidPrefix));
    const std::string_view uuid = std::string_view(uid).substr(kMintedUidPrefix.size());
    // Groups of 8, 4 and 4 digits with their hyphens put the version digit at 8 + 1 + 4 + 1 = 14
    // and the variant digit at 14 + 4 + 1 = 19. The variant's top bits are 10, hence 8, 9, a or b.
    EXPECT_EQ(uuid[14], '4') << uid;
    EXPECT_NE(std::string_view("89ab").find(uuid[19]), std::string_view::npos) << uid;
    EXPECT_TRUE(seen.insert(uid).second) << "repeated: " << uid;
  }
}

TEST_F(DetailsFileTest, NewAndSaveAsLeaveEachCardFileItsOwnDetails) {
  // The callback keeps a reference to the string, which must outlive it. One string gathers the
  // failures of all three operations and must still be empty at the end.
  auto failures = [](std::string& out) {
    return [&out](const ExchangeFailure& f) { out += std::string(f.message) + ": " + f.text + "\n"; };
  };
  {
    CardFile card(cardPath);
    DetailsFile details;
    open(card, details);
    ASSERT_TRUE(details.put(kAmes, withUid("urn:uuid:ames")).ok());
  }
  // Save As: the copy's details are the source's; a copy of a file without
  // details has none either, whatever stood at its name before.
  std::string failed;
  const std::string copy = scratch.file("copy.qlt");
  // The details are copied before the card file stands at the new name, so the copy can't depend
  // on the target card file.
  ASSERT_TRUE(CopyDetailsFile(cardPath, copy, failures(failed))) << failed;
  std::filesystem::copy_file(cardPath, copy);
  {
    CardFile card(copy);
    DetailsFile details;
    open(card, details);
    CardDetails d;
    ASSERT_TRUE(details.read(kAmes, d).ok());
    EXPECT_EQ(d, withUid("urn:uuid:ames"));
  }
  MakeCardFile(scratch.file("bare.qlt"), kHeader, {{"Ames", kAmes, kAmes}});
  // The target still has the details of Ames from the first copy, so a source without any must
  // clear them and not merely copy nothing.
  ASSERT_TRUE(CopyDetailsFile(scratch.file("bare.qlt"), copy, failures(failed))) << failed;
  {
    CardFile card(copy);
    DetailsFile details;
    open(card, details);
    CardDetails d;
    ASSERT_TRUE(details.read(kAmes, d).ok());
    EXPECT_TRUE(d.empty()) << "the details the copy had before stayed: " << d.uid;
  }
  // New over the card file: an empty card file and an empty details file.
  std::string name(CardFile::kNameLength, ' ');
  // The name is a fixed field padded with blanks. Replacing as many characters as the path has
  // keeps the length at kNameLength, provided the path fits.
  name.replace(0, cardPath.size(), cardPath);
  // Qualified because the using declaration above brings in the test helper of the same name.
  ASSERT_TRUE(cards::MakeCardFile(name, kHeader, failures(failed))) << failed;
  EXPECT_TRUE(LiveCards(cardPath).empty());
  EXPECT_TRUE(detailsOf(kAmes).empty());
  EXPECT_EQ(failed, "");
}

TEST(DetailsFileName, StandsBesideTheCardFileAndLooksLikeNoCardFile) {
  // The suffix goes after the whole file name, extension included, but before a "\!" part:
  // "book.KSF\!cards" becomes "book.KSF-details\!cards".
  const struct {
    const char* card;
    const char* details;
  } cases[] = {
      {"/home/a/cards.qlt", "/home/a/cards.qlt-details"},
      {"/home/a/OLD.KSF", "/home/a/OLD.KSF-details"},
      {"/home/a/book.KSF\\!cards", "/home/a/book.KSF-details\\!cards"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetailsFileName(c.card), c.details);
    // A name the user gives as it stands is opened as it stands: no card
    // file is found for it, nor is it the card file a bare name means.
    EXPECT_EQ(NameToOpen(c.details), c.details);
  }
}

}  // namespace
}  // namespace quillet::cards
