// The sync against Radicale: card files kept in step through one address
// book with each other and with another client (a phone), edits and
// deletions both ways, both sides changed, a server changed during the
// sync, servers that fail, and syncs stopped part way and run again.
#include "sync/run_sync.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cards/card_uid.h"
#include "cards/details_settle.h"
#include "cards/now.h"
#include "locale/collation.h"
#include "sync/card_writes.h"
#include "sync/first_sync_merge.h"
#include "tables/error_state.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "storage/os/fault_file_system.h"
#include "tests/dav/support/fault_server.h"
#include "tests/dav/support/radicale_suite.h"
#include "tests/support/card_file_fixture.h"

namespace quillet::sync {
namespace {

using dav::testing::vcardText;
using quillet::testing::makeCard;
using quillet::testing::TestCardFile;
using quillet::testing::text;

// A moment `hundredths` after the start of yesterday: earlier than the
// sync's now, and never taken for a clock problem.
cards::Stamp earlier(std::int32_t hundredths) { return {cards::now().date - 1, hundredths}; }

class SyncTest : public dav::testing::RadicaleSuite {
 protected:
  static void SetUpTestSuite() { startServer(); }

  // Adds named cards, each with a UID of its own, changed yesterday.
  static std::vector<cards::Stamp> addCards(TestCardFile& file, const std::vector<std::string>& names,
                                            std::int32_t firstStamp) {
    std::vector<cards::CardRecord> records;
    std::vector<cards::Stamp> stamps;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const cards::Stamp created{70000, firstStamp + static_cast<std::int32_t>(i)};
      records.push_back(makeCard(names[i], "Ann", "", 0, "Work: 555-01" + std::to_string(i), "", "met " + names[i],
                                 created, earlier(100)));
      stamps.push_back(created);
    }
    file.add(records);
    for (const cards::Stamp& created : stamps) {
      cards::CardDetails details;
      details.uid = cards::MintUid();
      EXPECT_TRUE(file.details.put(created, details).ok()) << tables::errorText();
    }
    return stamps;
  }

  SyncOutcome sync(TestCardFile& file, const std::string& book, SyncSettings settings = {}) {
    dav::CardDavClient client(userOptions());
    settings.bookUrl = book;
    settings.now = cards::now();
    return runSync(file.handle(), file.details, client, settings);
  }

  void syncOk(TestCardFile& file, const std::string& book) {
    const SyncOutcome out = sync(file, book);
    ASSERT_TRUE(out.ok) << out.error;
  }

  // The live cards as the user sees them, sorted.
  static std::vector<std::string> liveCards(TestCardFile& file) {
    std::vector<std::string> cards;
    for (const cards::CardRecord& r : file.records())
      if (r.DELETED == 0)
        cards.push_back(text(r.LASTNAME) + "|" + text(r.FIRSTNAME) + "|" + text(r.COMPANY) + "|" + text(r.PHONES) +
                        "|" + text(r.CATEGORY) + "|" + text(r.CONTENTS));
    std::sort(cards.begin(), cards.end());
    return cards;
  }

  static cards::Stamp liveStamp(TestCardFile& file, const std::string& last) {
    for (const cards::CardRecord& r : file.records())
      if (r.DELETED == 0 && text(r.LASTNAME) == last) return r.created();
    ADD_FAILURE() << "no live card " << last;
    return {};
  }

  // A save in the window: the live version becomes a deleted one, the
  // edited card is added.
  static void edit(TestCardFile& file, const std::string& last, const std::string& contents, cards::Stamp changed) {
    const cards::Stamp created = liveStamp(file, last);
    CardWrites writes(file.handle(), file.details);
    std::optional<cards::CardRecord> card;
    ASSERT_TRUE(file.handle().begin().ok());
    ASSERT_TRUE(writes.live(created, card).ok() && card);
    ASSERT_TRUE(writes.retire(created).ok());
    quillet::base::assignFixed(card->CONTENTS, contents);
    card->setChanged(changed);
    ASSERT_TRUE(writes.add(*card).ok());
    ASSERT_TRUE(file.handle().commit().ok());
  }

  static void remove(TestCardFile& file, const std::string& last) {
    const cards::Stamp created = liveStamp(file, last);
    CardWrites writes(file.handle(), file.details);
    ASSERT_TRUE(file.handle().begin().ok());
    ASSERT_TRUE(writes.retire(created).ok());
    ASSERT_TRUE(file.handle().commit().ok());
  }

  // What the load does to the details.
  static void reload(TestCardFile& file) {
    std::vector<cards::Stamp> live;
    for (const cards::CardRecord& r : file.records())
      if (r.DELETED == 0) live.push_back(r.created());
    cards::SettledDetails settled;
    ASSERT_TRUE(cards::SettleDetails(file.details, live, settled).ok());
  }

  static void close(TestCardFile& file) {
    file.details.release();
    file.handle().release();
  }
  static void open(TestCardFile& file) {
    ASSERT_TRUE(file.handle().run(tables::kOpenTable, tables::kModeOpenDenyWrite).ok()) << tables::errorText();
    file.details.attach(file.declaration);
    ASSERT_TRUE(file.details.open(true).ok()) << tables::errorText();
  }

  static std::map<std::string, std::string> serverEtags(const std::string& book) {
    dav::CardDavClient client(userOptions());
    const dav::EtagListing listing = client.listEtags(book);
    EXPECT_TRUE(listing.status.ok()) << listing.status.message;
    std::map<std::string, std::string> etags;
    for (const dav::ResourceEtag& r : listing.resources) etags[r.name] = r.etag;
    return etags;
  }
};

TEST_F(SyncTest, TwoCardFilesKeptInStepThroughTheServer) {
  const std::string book = makeBook("two-files");
  TestCardFile laptop, desktop;
  addCards(laptop, {"Ames", "Boyd", "Cole"}, 100);
  addCards(desktop, {"Dunn", "Eyre"}, 100);  // the created stamps of two of the laptop's

  syncOk(laptop, book);
  syncOk(desktop, book);
  const SyncOutcome settle = sync(laptop, book);
  ASSERT_TRUE(settle.ok) << settle.error;
  EXPECT_EQ(settle.summary.pulledNew, 2);
  EXPECT_EQ(settle.summary.pushedNew, 0);
  EXPECT_EQ(liveCards(laptop).size(), 5u);
  EXPECT_EQ(liveCards(laptop), liveCards(desktop));
  EXPECT_EQ(serverEtags(book).size(), 5u);

  // Edits and deletions on each side, one deletion made before a reload
  // and one after.
  edit(laptop, "Ames", "moved to Oslo", earlier(500));
  remove(laptop, "Boyd");
  reload(laptop);
  edit(desktop, "Dunn", "new job", earlier(600));
  remove(desktop, "Eyre");
  syncOk(laptop, book);
  syncOk(desktop, book);
  syncOk(laptop, book);
  const std::vector<std::string> expected = {"Ames|Ann||Work: 555-010||moved to Oslo",
                                             "Cole|Ann||Work: 555-012||met Cole",
                                             "Dunn|Ann||Work: 555-010||new job"};
  EXPECT_EQ(liveCards(laptop), expected);
  EXPECT_EQ(liveCards(desktop), expected);
  EXPECT_EQ(serverEtags(book).size(), 3u);

  // In step: a sync moves nothing and keeps every ETag.
  const std::map<std::string, std::string> before = serverEtags(book);
  const SyncOutcome idle = sync(desktop, book);
  ASSERT_TRUE(idle.ok) << idle.error;
  EXPECT_FALSE(idle.summary.changedAnything()) << summaryText(idle.summary, false);
  EXPECT_EQ(serverEtags(book), before);
}

TEST_F(SyncTest, APhonesCardArrivesAndItsChangesTravelBothWays) {
  const std::string book = makeBook("phone");
  TestCardFile file;
  dav::CardDavClient phone(userOptions());
  const dav::WriteResult made = phone.create(book, "from-phone.vcf", vcardText("phone-uid-1", "Gale"));
  ASSERT_TRUE(made.status.ok()) << made.status.message;

  syncOk(file, book);
  ASSERT_EQ(liveCards(file), std::vector<std::string>{"Gale|||||"});

  const dav::WriteResult renamed = phone.update(book, "from-phone.vcf", vcardText("phone-uid-1", "Gale2"), made.etag);
  ASSERT_TRUE(renamed.status.ok()) << renamed.status.message;
  syncOk(file, book);
  ASSERT_EQ(liveCards(file), std::vector<std::string>{"Gale2|||||"});

  edit(file, "Gale2", "call back", cards::now());
  syncOk(file, book);
  const dav::CardResource there = phone.get(book, "from-phone.vcf");
  ASSERT_TRUE(there.status.ok()) << there.status.message;
  EXPECT_NE(there.vcard.find("call back"), std::string::npos) << there.vcard;
  EXPECT_EQ(serverEtags(book).size(), 1u) << "the edit went back to the phone's resource";

  ASSERT_TRUE(phone.remove(book, "from-phone.vcf", there.etag).ok());
  syncOk(file, book);
  EXPECT_TRUE(liveCards(file).empty());
}

// Cards from before UIDs (no details row) get one of their own from their
// first sync, each naming a resource of its own, and are in step after it.
TEST_F(SyncTest, CardsWithoutAUidGetOneEachAndAResourceEach) {
  const std::string book = makeBook("no-uid");
  TestCardFile file;
  file.add({makeCard("Kemp", "", "", 0, "", "", "", {70000, 1}, earlier(1)),
            makeCard("Lowe", "", "", 0, "", "", "", {70000, 2}, earlier(1))});
  syncOk(file, book);
  EXPECT_EQ(serverEtags(book).size(), 2u);
  cards::CardDetails kemp;
  ASSERT_TRUE(file.details.read({70000, 1}, kemp).ok());
  EXPECT_EQ(kemp.uid.rfind(cards::kMintedUidPrefix, 0), 0u) << kemp.uid;
  const SyncOutcome idle = sync(file, book);
  ASSERT_TRUE(idle.ok) << idle.error;
  EXPECT_FALSE(idle.summary.changedAnything()) << summaryText(idle.summary, false);
}

// The first sync of a card file that held cards with a book that held
// contacts: a contact of another UID that is probably the same person as a
// card here is merged with it, and the next sync leaves one resource of
// it; duplicates that were all here before stay as they are.
TEST_F(SyncTest, AFirstSyncMergesWhatIsOnePersonOnBothSides) {
  const std::string book = makeBook("first-merge");
  dav::CardDavClient phone(userOptions());
  ASSERT_TRUE(phone.create(book, "quinn.vcf", vcardText("phone-quinn", "Quinn")).status.ok());
  TestCardFile laptop;
  laptop.add({makeCard("Mora", "", "", 0, "", "", "from the laptop", {70000, 50}, earlier(5))});
  syncOk(laptop, book);
  TestCardFile file;
  file.add({makeCard("Mora", "", "", 0, "", "", "met at work", {70000, 1}, earlier(1)),
            makeCard("Pike", "", "", 0, "", "", "one", {70000, 2}, earlier(1)),
            makeCard("Pike", "", "", 0, "", "", "two", {70000, 3}, earlier(1))});

  const SyncOutcome first = sync(file, book);
  ASSERT_TRUE(first.ok) << first.error;
  std::vector<std::string> merged;
  ASSERT_TRUE(mergeFirstSyncDuplicates(file.handle(), file.details, first.pulled, locale::userCollation(), "",
                                       cards::now(), merged)
                  .ok())
      << tables::errorText();
  EXPECT_EQ(merged, std::vector<std::string>{"Mora <- Mora"});
  const SyncOutcome second = sync(file, book);
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.summary.deletedOnServer, 1);
  EXPECT_EQ(second.summary.pushedChanged, 1);

  EXPECT_EQ(liveCards(file), (std::vector<std::string>{"Mora|||||from the laptop\r\nmet at work", "Pike|||||one",
                                                       "Pike|||||two", "Quinn|||||"}));
  EXPECT_EQ(serverEtags(book).size(), 4u);
  syncOk(laptop, book);
  EXPECT_EQ(liveCards(laptop), liveCards(file));
}

// A card changed in both card files since their last sync: the later
// change stays, the other is the card's older, deleted version, named.
TEST_F(SyncTest, ChangedOnBothSidesTheLaterStays) {
  struct Case {
    const char* name;
    std::int32_t laptopChanged;   // pushed first
    std::int32_t desktopChanged;  // meets the laptop's on the server
    const char* kept;
  };
  const Case cases[] = {
      {"the one on the server is later", 900, 800, "laptop's"},
      {"the one here is later", 800, 900, "desktop's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string book = makeBook(std::string("both-") + std::to_string(c.laptopChanged));
    TestCardFile laptop, desktop;
    addCards(laptop, {"Hart"}, 100);
    syncOk(laptop, book);
    syncOk(desktop, book);
    edit(laptop, "Hart", "laptop's", earlier(c.laptopChanged));
    edit(desktop, "Hart", "desktop's", earlier(c.desktopChanged));
    syncOk(laptop, book);
    const SyncOutcome met = sync(desktop, book);
    ASSERT_TRUE(met.ok) << met.error;
    ASSERT_EQ(met.summary.conflicts.size(), 1u);
    EXPECT_NE(met.summary.conflicts[0].find("Hart"), std::string::npos) << met.summary.conflicts[0];
    syncOk(laptop, book);

    const std::vector<std::string> expected = {std::string("Hart|Ann||Work: 555-010||") + c.kept};
    EXPECT_EQ(liveCards(laptop), expected);
    EXPECT_EQ(liveCards(desktop), expected);
    // The losing version is still in the desktop's file, deleted.
    const char* lost = std::string(c.kept) == "laptop's" ? "desktop's" : "laptop's";
    bool kept = false;
    for (const cards::CardRecord& r : desktop.records()) kept |= r.DELETED == 1 && text(r.CONTENTS) == lost;
    EXPECT_TRUE(kept);
    EXPECT_EQ(serverEtags(book).size(), 1u);
  }
}

// Another client writes the card between the sync's listing and its PUT:
// the PUT's ETag fails, the server's card is fetched and the rule decides
// again.
TEST_F(SyncTest, AServerChangedDuringTheSyncIsDecidedAgain) {
  const std::string book = makeBook("race");
  TestCardFile file;
  addCards(file, {"Irwin"}, 100);
  syncOk(file, book);
  const std::string resource = serverEtags(book).begin()->first;
  edit(file, "Irwin", "edited here, later", earlier(900));

  dav::CardDavClient phone(userOptions());
  SyncSettings settings;
  bool raced = false;
  settings.progress = [&](std::size_t, std::size_t) {
    if (raced) return true;
    raced = true;
    const dav::CardResource now = phone.get(book, resource);
    // The phone's edit keeps the card's REV, older than the edit here.
    std::string text = now.vcard;
    const std::size_t note = text.find("met Irwin");
    EXPECT_NE(note, std::string::npos) << text;
    text.replace(note, 9, "from the phone");
    EXPECT_TRUE(phone.update(book, resource, text, now.etag).status.ok());
    return true;
  };
  const SyncOutcome out = sync(file, book, settings);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_TRUE(raced);
  ASSERT_EQ(out.summary.conflicts.size(), 1u) << summaryText(out.summary, false);
  EXPECT_NE(phone.get(book, resource).vcard.find("edited here"), std::string::npos);
  EXPECT_EQ(liveCards(file), std::vector<std::string>{"Irwin|Ann||Work: 555-010||edited here, later"});
  EXPECT_EQ(serverEtags(book).size(), 1u);
}

// A server that fails leaves the card file as it was, with no address
// book kept, and says why.
TEST_F(SyncTest, AFailingServerLeavesTheCardFileAsItWas) {
  dav::testing::FaultServer faults;
  struct Case {
    const char* path;
    const char* says;
  };
  const Case cases[] = {
      {"/error/book/", dav::testing::FaultServer::kErrorText},
      {"/hang/book/", "sent nothing"},
      {"/drop/book/", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TestCardFile file;
    addCards(file, {"Jones"}, 100);
    const std::vector<cards::CardRecord> before = file.records();
    dav::ConnectionOptions options;
    options.stallTimeoutSeconds = 2;
    dav::CardDavClient client(options);
    SyncSettings settings;
    settings.bookUrl = faults.url(c.path);
    settings.now = cards::now();
    const SyncOutcome out = runSync(file.handle(), file.details, client, settings);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find(c.says), std::string::npos) << out.error;
    EXPECT_EQ(file.records(), before);
    cards::AddressBookState kept;
    ASSERT_TRUE(file.details.readAddressBook(kept).ok());
    EXPECT_TRUE(kept.empty());
  }
}

// Cancel (the window's progress dialog) stops before the next step; what
// was done is kept, on both sides, and the next sync does the rest.
TEST_F(SyncTest, ACancelledSyncKeepsWhatItDidAndTheNextDoesTheRest) {
  const std::string book = makeBook("cancel");
  TestCardFile file;
  addCards(file, {"Nash", "Oake", "Penn", "Rowe", "Sack"}, 100);
  SyncSettings settings;
  settings.stepsPerTransaction = 2;
  settings.progress = [](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 5u);
    return done < 3;
  };
  const SyncOutcome cancelled = sync(file, book, settings);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(cancelled.error, "cancelled");
  EXPECT_EQ(cancelled.summary.pushedNew, 3);
  EXPECT_EQ(serverEtags(book).size(), 3u);

  const SyncOutcome rest = sync(file, book);
  ASSERT_TRUE(rest.ok) << rest.error;
  EXPECT_EQ(rest.summary.pushedNew, 2);
  EXPECT_EQ(rest.summary.conflicts.size(), 0u);
  EXPECT_EQ(serverEtags(book).size(), 5u);
}

// Syncs stopped at any point (the process ends between two steps, inside
// a transaction, or is killed at a random moment) and run again end as
// one sync run through: every card once on each side.
TEST_F(SyncTest, AStoppedSyncRunAgainEqualsOneRunThrough) {
  const std::string book = makeBook("stopped");
  dav::CardDavClient phone(userOptions());
  for (int i = 0; i < 12; ++i) {
    const std::string uid = "phone-" + std::to_string(i);
    ASSERT_TRUE(phone.create(book, uid + ".vcf", vcardText(uid, "Phone" + std::to_string(i))).status.ok());
  }
  std::vector<std::string> names;
  for (int i = 0; i < 15; ++i) names.push_back("Local" + std::to_string(i));
  TestCardFile file;
  addCards(file, names, 100);

  // Each run is a process of its own, opening the card file as a new
  // program would (and recovering what a killed one left).
  close(file);
  const auto stopAt = [&](std::size_t step) {
    return [&, step] {
      SyncSettings settings;
      settings.stepsPerTransaction = 4;
      settings.progress = [step](std::size_t done, std::size_t) {
        if (done == step) _exit(0);
        return true;
      };
      open(file);
      (void)sync(file, book, settings);
      _exit(1);
    };
  };
  for (std::size_t step : {0u, 6u, 5u, 2u}) EXPECT_EQ(quillet::testing::InChild(stopAt(step)), 0) << step;
  // The power cut at a write of the card file's commits, a disk that fills.
  const auto withFault = [&](storage::FaultPlan plan) {
    return [&, plan] {
      open(file);
      storage::installFaultPlan(plan);
      SyncSettings settings;
      settings.stepsPerTransaction = 4;
      _exit(sync(file, book, settings).ok ? 0 : 1);
    };
  };
  EXPECT_EQ(quillet::testing::InChild(withFault({storage::FaultPlan::Kind::kPowerCut, 9, 0})),
            storage::kPowerCutExitStatus);
  EXPECT_EQ(quillet::testing::InChild(withFault({storage::FaultPlan::Kind::kFullDisk, 30, 0})), 1);
  // The network gone: every request after the first few fails.
  EXPECT_EQ(quillet::testing::InChild([&] {
              open(file);
              dav::ConnectionOptions options = userOptions();
              int calls = 0;
              options.progress = [&](const dav::TransferProgress&) { return ++calls < 12; };
              dav::CardDavClient client(options);
              SyncSettings settings;
              settings.bookUrl = book;
              settings.now = cards::now();
              settings.stepsPerTransaction = 4;
              _exit(runSync(file.handle(), file.details, client, settings).ok ? 0 : 1);
            }),
            1);
  srand(7);
  for (int run = 0; run < 3; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      open(file);
      (void)sync(file, book);
      _exit(0);
    }
    usleep(static_cast<useconds_t>(rand() % 150000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  open(file);
  syncOk(file, book);

  EXPECT_EQ(liveCards(file).size(), 27u);
  EXPECT_EQ(serverEtags(book).size(), 27u);
  // A card file syncing from the book now has what this one has.
  TestCardFile fresh;
  syncOk(fresh, book);
  EXPECT_EQ(liveCards(fresh), liveCards(file));
  const SyncOutcome idle = sync(file, book);
  ASSERT_TRUE(idle.ok) << idle.error;
  EXPECT_FALSE(idle.summary.changedAnything()) << summaryText(idle.summary, false);
}

// A server that refuses one card's write (here: larger than it takes): the
// card is named and stays to be sent again, the others go.
class SyncWithABodyLimitTest : public SyncTest {
 protected:
  static void SetUpTestSuite() { startServer({.maxContentLength = 4000}); }
};

TEST_F(SyncWithABodyLimitTest, ACardTheServerRefusesIsNamedAndTheOthersGo) {
  const std::string book = makeBook("limit");
  TestCardFile file;
  const std::vector<cards::Stamp> stamps = addCards(file, {"Tate", "Urry", "Vane"}, 100);
  cards::CardDetails large;
  ASSERT_TRUE(file.details.read(stamps[1], large).ok());
  large.properties.push_back("X-LONG-NOTE:" + std::string(6000, 'x'));
  ASSERT_TRUE(file.details.put(stamps[1], large).ok());

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the first sync" : "the next");
    const SyncOutcome out = sync(file, book);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.summary.pushedNew, run == 0 ? 2 : 0);
    ASSERT_EQ(out.summary.refused.size(), 1u);
    EXPECT_EQ(out.summary.refused[0].rfind("Urry, Ann (", 0), 0u) << out.summary.refused[0];
    EXPECT_NE(out.summary.refused[0].find("413"), std::string::npos) << out.summary.refused[0];
    EXPECT_EQ(serverEtags(book).size(), 2u);
  }
}

}  // namespace
}  // namespace quillet::sync
