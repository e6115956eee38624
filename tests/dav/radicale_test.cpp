// The client against a real CardDAV server (Radicale, no authentication):
// discovery, the PUT/GET/ETag cycle with its preconditions, ETag listings,
// sync-collection after another client's changes, multiget in batches.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include "dav/carddav_client.h"
#include "tests/dav/support/radicale_suite.h"

namespace quillet::dav::testing {
namespace {

// Starts one server for the whole suite, and each test makes a book under its own name on it, so
// tests share the server but not their cards. The tests drive CardDavClient through whole
// sequences in which the ETag or sync token from one call is the input of the next. Expected ETags
// are therefore taken from earlier write results and never written as literals. Steps inside a
// test depend on their order.
class Radicale : public RadicaleSuite {
 protected:
  static void SetUpTestSuite() { startServer(); }
};

// Makes listings comparable whatever order the server returns them in. If a name came twice, the
// later ETag would stay.
std::map<std::string, std::string> etagsByName(const std::vector<ResourceEtag>& resources) {
  std::map<std::string, std::string> out;
  for (const ResourceEtag& r : resources) out[r.name] = r.etag;
  return out;
}

TEST_F(Radicale, DiscoveryFindsTheUsersAddressBooksFromTheServerRootOrABookUrl) {
  const std::string friends = makeBook("friends");
  const std::string work = makeBook("work");
  CardDavClient client(userOptions());

  const Discovery fromRoot = client.discover(server().baseUrl() + "/");
  ASSERT_TRUE(fromRoot.status.ok()) << fromRoot.status.message;
  EXPECT_EQ(fromRoot.principalUrl, server().baseUrl() + "/alice/");
  // The pointers refer to elements of fromRoot.books, so that vector must stay alive and unchanged
  // while the map is used.
  std::map<std::string, const AddressBook*> byUrl;
  for (const AddressBook& book : fromRoot.books) byUrl[book.url] = &book;
  // Looks for these two books without fixing the total, since other tests' books may be on the
  // same server. It must come before byUrl[friends] is dereferenced: operator[] on a missing key
  // would insert a null pointer.
  ASSERT_TRUE(byUrl.count(friends) && byUrl.count(work)) << fromRoot.books.size() << " books";
  EXPECT_EQ(byUrl[friends]->displayName, "Book friends");
  EXPECT_TRUE(byUrl[friends]->supportsVersion("3.0"));
  EXPECT_FALSE(byUrl[friends]->supportsVersion("4.0"));
  EXPECT_FALSE(byUrl[friends]->syncToken.empty());

  const Discovery direct = client.discover(work);
  ASSERT_TRUE(direct.status.ok()) << direct.status.message;
  // Starting from a book's own URL gives that book alone, although the user has at least one more.
  ASSERT_EQ(direct.books.size(), 1u);
  EXPECT_EQ(direct.books[0].url, work);
  EXPECT_EQ(direct.books[0].displayName, "Book work");
}

TEST_F(Radicale, PutGetAndDeleteFollowTheEtagPreconditions) {
  const std::string book = makeBook("cycle");
  CardDavClient client(userOptions());

  const WriteResult made = client.create(book, "ann.vcf", vcardText("ann", "Ann Arbor"));
  ASSERT_TRUE(made.status.ok()) << made.status.message;
  ASSERT_FALSE(made.etag.empty());
  const CardResource fetched = client.get(book, "ann.vcf");
  ASSERT_TRUE(fetched.status.ok()) << fetched.status.message;
  EXPECT_EQ(fetched.etag, made.etag);
  EXPECT_NE(fetched.vcard.find("FN:Ann Arbor"), std::string::npos) << fetched.vcard;

  // A second "new" card under a taken name must not overwrite the first.
  const WriteResult again = client.create(book, "ann.vcf", vcardText("ann", "Someone Else"));
  EXPECT_EQ(again.status.outcome, DavOutcome::PreconditionFailed);
  EXPECT_EQ(again.status.httpStatus, 412);

  // made.etag is still current here, so the update goes through. From then on it is stale, and the
  // calls below use it as the outdated ETag.
  const WriteResult changed = client.update(book, "ann.vcf", vcardText("ann", "Ann Changed"), made.etag);
  ASSERT_TRUE(changed.status.ok()) << changed.status.message;
  EXPECT_NE(changed.etag, made.etag);
  const WriteResult stale = client.update(book, "ann.vcf", vcardText("ann", "Lost Update"), made.etag);
  EXPECT_EQ(stale.status.outcome, DavOutcome::PreconditionFailed);
  // Reading the card back shows that the refused update left the earlier text in place.
  EXPECT_NE(client.get(book, "ann.vcf").vcard.find("FN:Ann Changed"), std::string::npos);
  // An empty ETag does not mean "overwrite whatever is there": update and remove both report
  // PreconditionFailed for it.
  EXPECT_EQ(client.update(book, "ann.vcf", vcardText("ann", "Blind Write"), "").status.outcome,
            DavOutcome::PreconditionFailed);
  EXPECT_EQ(client.remove(book, "ann.vcf", "").outcome, DavOutcome::PreconditionFailed);

  // The stale ETag is tried first, while the card still exists; after the successful removal the
  // same call could no longer show a precondition at work.
  EXPECT_EQ(client.remove(book, "ann.vcf", made.etag).outcome, DavOutcome::PreconditionFailed);
  const DavStatus removed = client.remove(book, "ann.vcf", changed.etag);
  EXPECT_TRUE(removed.ok()) << removed.message;
  EXPECT_EQ(client.get(book, "ann.vcf").status.outcome, DavOutcome::NotFound);
}

TEST_F(Radicale, NamesThatNeedEncodingTravelAndComeBackDecoded) {
  const std::string book = makeBook("encoded");
  CardDavClient client(userOptions());
  // Holds a blank, an ampersand, two UTF-8 letters, a plus and a percent sign. The plus must not
  // come back as a blank, and the percent sign must not be taken for the start of an escape.
  const std::string name = "with space & \xC3\xA9t\xC3\xA9+50%.vcf";
  const WriteResult made = client.create(book, name, vcardText("enc", "Encoded Name"));
  ASSERT_TRUE(made.status.ok()) << made.status.message;

  const EtagListing listing = client.listEtags(book);
  ASSERT_TRUE(listing.status.ok()) << listing.status.message;
  // Exactly one entry: the collection itself must not appear among its resources.
  ASSERT_EQ(listing.resources.size(), 1u);
  EXPECT_EQ(listing.resources[0].name, name);
  EXPECT_EQ(listing.resources[0].etag, made.etag);
  EXPECT_TRUE(client.get(book, name).status.ok());
  EXPECT_TRUE(client.remove(book, name, made.etag).ok());
}

TEST_F(Radicale, SyncCollectionReportsAnotherClientsChangesAndDeletions) {
  const std::string book = makeBook("sync");
  // Two clients on the same account: phone makes the changes, and ours has to learn of them
  // through its sync token alone.
  CardDavClient ours(userOptions());
  CardDavClient phone(userOptions());
  std::map<std::string, std::string> etag;
  for (const char* uid : {"keep", "edit", "gone"})
    etag[uid] = phone.create(book, std::string(uid) + ".vcf", vcardText(uid, uid)).etag;

  // An empty token asks for the full state, so all three cards count as changed.
  const SyncChanges first = ours.syncCollection(book, "");
  ASSERT_TRUE(first.status.ok()) << first.status.message;
  EXPECT_EQ(etagsByName(first.changed),
            (std::map<std::string, std::string>{
                {"edit.vcf", etag["edit"]}, {"gone.vcf", etag["gone"]}, {"keep.vcf", etag["keep"]}}));
  ASSERT_FALSE(first.syncToken.empty());

  // Between the two syncs one card is edited, one removed and one added. The next answer must hold
  // edit.vcf and new.vcf with their new ETags and gone.vcf as removed; keep.vcf is untouched and
  // must not appear.
  const std::string edited = phone.update(book, "edit.vcf", vcardText("edit", "Edited"), etag["edit"]).etag;
  ASSERT_TRUE(phone.remove(book, "gone.vcf", etag["gone"]).ok());
  const std::string added = phone.create(book, "new.vcf", vcardText("new", "New")).etag;

  const SyncChanges next = ours.syncCollection(book, first.syncToken);
  ASSERT_TRUE(next.status.ok()) << next.status.message;
  EXPECT_EQ(etagsByName(next.changed), (std::map<std::string, std::string>{{"edit.vcf", edited}, {"new.vcf", added}}));
  EXPECT_EQ(next.removed, std::vector<std::string>{"gone.vcf"});
  EXPECT_NE(next.syncToken, first.syncToken);

  // With the newest token and no change in between, both lists are empty.
  const SyncChanges quiet = ours.syncCollection(book, next.syncToken);
  ASSERT_TRUE(quiet.status.ok());
  EXPECT_TRUE(quiet.changed.empty() && quiet.removed.empty());

  // The ETag listing is what a caller falls back to when the token is refused.
  const SyncChanges refused = ours.syncCollection(book, "http://radicale.org/ns/sync/0000");
  EXPECT_EQ(refused.status.outcome, DavOutcome::InvalidSyncToken) << refused.status.message;
  const EtagListing listing = ours.listEtags(book);
  ASSERT_TRUE(listing.status.ok());
  // Unlike the sync answer, the listing gives the whole state, so keep.vcf is here with its first
  // ETag and gone.vcf is simply absent.
  EXPECT_EQ(etagsByName(listing.resources),
            (std::map<std::string, std::string>{{"edit.vcf", edited}, {"keep.vcf", etag["keep"]}, {"new.vcf", added}}));
}

TEST_F(Radicale, MultigetReturnsEveryCardAskedForAcrossBatchesAndNamesTheMissing) {
  const std::string book = makeBook("multiget");
  CardDavClient client(userOptions());
  std::vector<std::string> names;
  std::map<std::string, std::string> etag;
  for (int i = 0; i < 7; ++i) {
    const std::string uid = "m" + std::to_string(i);
    names.push_back(uid + ".vcf");
    etag[names.back()] = client.create(book, names.back(), vcardText(uid, "Card " + std::to_string(i))).etag;
  }
  // Puts the missing name fifth, between m3.vcf and m4.vcf, which makes eight names in all.
  names.insert(names.begin() + 4, "absent.vcf");

  // Eight names in batches of 3 split into 3, 3 and 2, with absent.vcf in the middle of the
  // second. The other sizes cover one name at a time, an exact fit, and a batch larger than the
  // list.
  for (std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{100}}) {
    const MultigetResult got = client.multiget(book, names, batch);
    ASSERT_TRUE(got.status.ok()) << got.status.message;
    // A missing card still takes a slot, so cards and names can be walked by one index. The
    // assertion guards that indexing.
    ASSERT_EQ(got.cards.size(), names.size()) << "batch " << batch;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const CardResource& card = got.cards[i];
      EXPECT_EQ(card.name, names[i]) << "batch " << batch;
      if (names[i] == "absent.vcf") {
        EXPECT_EQ(card.status.outcome, DavOutcome::NotFound);
        continue;
      }
      EXPECT_TRUE(card.status.ok()) << names[i] << ": " << card.status.message;
      EXPECT_EQ(card.etag, etag[names[i]]);
      // Cutting the four characters of ".vcf" turns m0.vcf back into its UID, so the search is for
      // "UID:m0".
      EXPECT_NE(card.vcard.find("UID:" + names[i].substr(0, names[i].size() - 4)), std::string::npos) << card.vcard;
    }
  }
}

}  // namespace
}  // namespace quillet::dav::testing
