/*
 * Exercises the record tree across pages: searches, inserts, replacements and deletions, with the
 * page splits and separator updates they cause. Most tests use a fixture whose store has no file
 * behind it; those about flushing open a real file, write, flush and read it back. Expected
 * results are worked out by hand for small trees and taken from a std::map for random ones, and
 * checkRecordTree looks over the whole structure after changes. The record with the empty key is
 * part of the tree from its creation, so record counts are one above the number of inserted keys.
 */
#include "storage/tree/record_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "storage/cache/page_cache.h"
#include "storage/commit/flush.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_format.h"
#include "storage/page/page_tree.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "support/scratch_dir.h"
#include "support/store_helpers.h"
#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

using tree_test::dataText;
using tree_test::keyText;
using tree_test::record;

// A store in memory (never opened): every page stays cached.
class RecordTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { initStorageFile(file_); }

  // The tree takes the new record over, so nothing here frees it. A key already stored is fatal on
  // this path; insertNewRecord is the variant that refuses it.
  void insert(const std::string& key, const std::string& data = "") { insertRecord(file_, record(key, data)); }
  // The probe is freed on return; the node handed back belongs to the tree and must not be used
  // after its record is deleted.
  RecordNode* exact(const std::string& key) {
    RecordPtr probe(record(key));
    return findExact(file_, *probe);
  }
  // Strictly below the key, which itself need not be stored. The empty-key record is not reported:
  // with only that record present, the answer for "a" is "none".
  std::string previous(const std::string& key) {
    RecordPtr probe(record(key));
    RecordNode* p = findPrevious(file_, *probe);
    return p ? keyText(*p) : "none";
  }
  std::string next(const std::string& key) {
    RecordPtr probe(record(key));
    RecordNode* n = findNext(file_, *probe);
    return n ? keyText(*n) : "none";
  }
  void remove(const std::string& key) {
    RecordNode* n = exact(key);
    // Needed because deleteRecord accepts null without complaint, so a key that is missing would
    // otherwise go unnoticed.
    ASSERT_NE(n, nullptr) << key;
    deleteRecord(file_, n);
  }
  // Every key in order, by stepping with findNext from node to node.
  std::vector<std::string> scan() {
    std::vector<std::string> keys;
    // findNext is strict, so starting from the empty key leaves the empty-key record out of the
    // result.
    RecordPtr start(record(""));
    for (RecordNode* n = findNext(file_, *start); n != nullptr; n = findNext(file_, *n)) keys.push_back(keyText(*n));
    return keys;
  }
  PageBuffer& root() { return getRoot(file_); }
  // Lists an index page's records in key order, each with the page it leads to. Entry 0 is the
  // leftmost child, whose key is "". The page has to be decoded, as the walk starts from its tree.
  std::vector<std::pair<std::string, std::int32_t>> separators(PageBuffer& page) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (RecordNode* s = firstNode(page.tree); s; s = inPageSuccessor(s)) out.emplace_back(keyText(*s), s->childPageNumber());
    return out;
  }
  std::string check(TreeStats* stats = nullptr) { return checkRecordTree(file_, stats); }
  // Writing struct here also declares ModelProfile in the enclosing namespace, which allows a
  // reference to it before its definition below.
  void runModel(unsigned seed, const struct ModelProfile& profile);

  StorageFile file_;
};

TEST_F(RecordTreeTest, NewTreeHoldsOnlyTheEmptyKeyRecord) {
  EXPECT_EQ(previous("a"), "none");
  EXPECT_EQ(next(""), "none");
  // Nothing was inserted: searching a writable store that has no tree creates the root leaf with
  // this record. That is why the log counts as modified at the end, and the root has the number -1
  // although no file exists.
  RecordNode* empty = exact("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->totalLength, 0);
  EXPECT_EQ(exact("a"), nullptr);
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_EQ(stats.pages, 1u);
  EXPECT_EQ(stats.records, 1u);
  EXPECT_EQ(file_.header.rootPage(), -1);
  EXPECT_TRUE(file_.log.modified);
}

TEST_F(RecordTreeTest, ReadingOnlyStoreThatWasNeverCreatedReadsAsEmpty) {
  // Set before the first search, which would otherwise create the root. Here even the empty-key
  // record is missing, and no page -1 appears in the cache.
  file_.mode.readingOnly = true;
  EXPECT_EQ(exact(""), nullptr);
  EXPECT_EQ(previous("a"), "none");
  EXPECT_EQ(next(""), "none");
  EXPECT_EQ(file_.header.changeCounter(), 0u);
  EXPECT_EQ(findCachedPage(file_.cache, -1), nullptr);
  EXPECT_EQ(check(), "");
}

TEST_F(RecordTreeTest, SearchesFindExactPreviousAndNext) {
  for (const char* k : {"b", "d", "f", "dd"}) insert(k, std::string("v") + k);
  EXPECT_EQ(dataText(*exact("dd")), "vdd");
  EXPECT_EQ(exact("c"), nullptr);
  struct Case {
    std::string key, previous, next;
  } cases[] = {
      {"a", "none", "b"}, {"b", "none", "d"}, {"c", "b", "d"}, {"d", "b", "dd"},
      {"e", "dd", "f"},   {"f", "dd", "none"}, {"z", "f", "none"},
  };
  // Both directions skip an equal key, so "d" gives b and dd. "dd" sorts directly after its prefix
  // "d", and "b" has no previous key although the empty-key record lies below it.
  for (const Case& c : cases) {
    EXPECT_EQ(previous(c.key), c.previous) << c.key;
    EXPECT_EQ(next(c.key), c.next) << c.key;
  }
  EXPECT_EQ(previous(""), "none");
}

// Data of the same length is written into the stored record; other data
// replaces it; a missing record is inserted. Each reaches the disk.
// A file of records a, b and c ("old a" ...), flushed and opened again in f.
void reopenWithOldRecords(testing::OpenFile& f, const std::string& path) {
  {
    // The inner block ends before the path is opened again, so f starts with nothing modified and
    // has to read its records from the file.
    testing::OpenFile first;
    ASSERT_EQ(first.open(path, testing::kCreateDenyWrite), 0);
    for (const char* k : {"a", "b", "c"}) testing::put(*first, k, std::string("old ") + k);
    ASSERT_EQ(flush(*first), 0);
  }
  ASSERT_EQ(f.open(path, testing::kCreateDenyWrite), 0);
}

TEST(RecordReplaceTest, ReplacesDataInPlaceWhenTheLengthStays) {
  testing::ScratchDir dir;
  const std::string path = dir.file("replace.ksf");
  testing::OpenFile f;
  // ASSERT macros leave just the helper they stand in; this wrapper makes a failure there stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(reopenWithOldRecords(f, path));
  RecordPtr probeA(record("a"));
  const RecordNode* a = findExact(*f, *probeA);
  // The probe supplies the key alone; the new data arrives separately as a span over the string's
  // bytes.
  const auto replace = [&](const char* key, const std::string& data) {
    RecordPtr probe(record(key));
    replaceData(*f, *probe, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  };
  replace("a", "new a");
  // "new a" has the five bytes of "old a", so the bytes are overwritten and the node's address
  // stays valid. The 16 bytes for b below do not fit that case and need a new record.
  EXPECT_EQ(findExact(*f, *probeA), a) << "the same node";
  EXPECT_TRUE(f->log.modified);
  // A replacement of equal length dirties the leaf alone.
  EXPECT_EQ(f->cache.dirtyCount, 1u);
  replace("b", "longer data of b");
  replace("d", "added");
  ASSERT_EQ(flush(*f), 0);
  f.close();
  testing::OpenFile again;
  ASSERT_EQ(again.open(path, testing::kCreateDenyWrite), 0);
  EXPECT_EQ(testing::records(*again), (std::map<std::string, std::string>{
                                          {"a", "new a"}, {"b", "longer data of b"}, {"c", "old c"}, {"d", "added"}}));
  EXPECT_EQ(checkRecordTree(*again), "");
}

// A change in place reaches the disk through the leaf it marks modified; a
// key that is not stored changes nothing.
TEST(RecordReplaceTest, ChangesFoundForChangeAreFlushed) {
  testing::ScratchDir dir;
  const std::string path = dir.file("change.ksf");
  testing::OpenFile f;
  ASSERT_NO_FATAL_FAILURE(reopenWithOldRecords(f, path));
  RecordPtr missing(record("bb"));
  // "bb" lies between stored keys. The miss must leave both the log and the dirty count untouched,
  // or a mere question would cause a write.
  EXPECT_EQ(findForChange(*f, *missing), nullptr);
  EXPECT_FALSE(f->log.modified);
  EXPECT_EQ(f->cache.dirtyCount, 0u);
  RecordPtr probe(record("b"));
  RecordNode* b = findForChange(*f, *probe);
  ASSERT_NE(b, nullptr);
  // Data follows the key directly, hence the offset by keyLength. Exactly the five bytes of "old
  // b" are written, so the stored lengths remain right. The write needs no further call, because
  // findForChange has already marked the leaf modified.
  std::memcpy(b->bytes() + b->keyLength, "new b", 5);
  ASSERT_EQ(flush(*f), 0);
  f.close();
  testing::OpenFile again;
  ASSERT_EQ(again.open(path, testing::kCreateDenyWrite), 0);
  EXPECT_EQ(testing::records(*again),
            (std::map<std::string, std::string>{{"a", "old a"}, {"b", "new b"}, {"c", "old c"}}));
}

// A large commit keeps the leaves it is no longer filling as their images;
// searches, changes, the check and the flush see them as if decoded.
TEST(RecordEncodedLeavesTest, IdleModifiedLeavesAreKeptEncodedAndStayCorrect) {
  testing::ScopedCacheBudget tiny(1);
  testing::ScratchDir dir;
  const std::string path = dir.file("encoded.ksf");
  std::map<std::string, std::string> model;
  {
    testing::OpenFile f;
    ASSERT_EQ(f.open(path, testing::kCreateDenyWrite), 0);
    for (int i = 0; i < 3000; ++i) {
      // The offset gives each number five digits, so keys arrive in ascending order, k10000 to
      // k12999, and leaves behind the insertion point are no longer touched.
      const std::string key = "k" + std::to_string(i + 10000);
      model[key] = std::string(150 + i % 50, static_cast<char>('a' + i % 26));
      testing::put(*f, key, model[key]);
    }
    std::uint32_t encoded = 0;
    PageBuffer* p = f->cache.dirtyRing;
    // The ring is circular and has no null end, so dirtyCount bounds the walk. A null tree marks a
    // page held as its image.
    for (std::uint32_t i = 0; i < f->cache.dirtyCount; ++i, p = p->ringNext) encoded += p->tree == nullptr;
    EXPECT_GT(encoded, f->cache.dirtyCount / 2);
    EXPECT_LE(f->cache.decodedDirty, 40u);
    for (int i = 0; i < 3000; i += 3) {
      // 7919 shares no factor with 3000, so the products give 1000 different numbers, all
      // multiples of 3, in scattered order: i = 3 gives 23757 % 3000 = 2757, key k12757. Deletions
      // thus jump between leaves and hit many that are held as images.
      const std::string key = "k" + std::to_string(i * 7919 % 3000 + 10000);
      model.erase(key);
      testing::erase(*f, key);
    }
    // Run before the flush, while images and decoded leaves are mixed; the reopened file is then
    // compared with the same model.
    EXPECT_EQ(checkRecordTree(*f), "");
    EXPECT_EQ(testing::records(*f), model);
    ASSERT_EQ(flush(*f), 0);
  }
  testing::OpenFile f;
  ASSERT_EQ(f.open(path, testing::kCreateDenyWrite), 0);
  EXPECT_EQ(testing::records(*f), model);
  EXPECT_EQ(checkRecordTree(*f), "");
}

TEST_F(RecordTreeTest, SmallRecordsUpToTwentyOnAPageStayInOnePage) {
  for (int i = 0; i < 20; ++i) insert("k" + std::to_string(100 + i), "012345");  // 10 bytes each
  EXPECT_EQ(root().level, 0);
  EXPECT_EQ(root().tree->count, 21);
  // The estimate is 13 for the page and, for each record, 5 plus its bytes: the empty-key record
  // adds 5, the twenty others 10 + 5 each, 318 in all.
  EXPECT_EQ(root().sizeEstimate, 13 + 5 + 20 * 15);
  EXPECT_EQ(check(), "");
}

TEST_F(RecordTreeTest, PageOfMoreThanTwentyRecordsSplitsBeyond4096) {
  const std::string data(250, 'x');
  for (int i = 0; i < 19; ++i) insert("k" + std::to_string(10 + i), data);
  EXPECT_EQ(root().level, 0);  // 20 records, estimate 4863: not split
  // Passing 4096 is not enough to split; the page must also hold more than twenty records. The
  // empty-key record counts, so 19 inserts make 20 records and this one is the 21st.
  insert("k29", data);
  EXPECT_EQ(root().level, 1);
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_EQ(stats.records, 21u);
  EXPECT_EQ(stats.pages, 3u);
}

TEST_F(RecordTreeTest, SplittingARootLeafKeepsTheRootAndAddsTwoLeaves) {
  // With a one-letter key a record has 6000 bytes and adds 6005 to the estimate, so two fit on a
  // page beside the empty-key record and a third does not.
  const std::string big(6000 - 1, 'x');
  insert("A", big);
  insert("B", big);
  EXPECT_EQ(root().level, 0);  // estimate 12028
  const std::int32_t rootNumber = file_.header.rootPage();
  insert("C", big);  // 18033 > 15094
  EXPECT_EQ(file_.header.rootPage(), rootNumber);
  PageBuffer& r = root();
  EXPECT_EQ(r.pageNumber, rootNumber);
  EXPECT_EQ(r.level, 1);
  const auto seps = separators(r);
  ASSERT_EQ(seps.size(), 2u);
  EXPECT_EQ(seps[0].first, "");
  // The separator is the first key of the right leaf, and the leftmost child keeps the empty key.
  EXPECT_EQ(seps[1].first, "B");
  PageBuffer& left = getPage(file_, seps[0].second);
  PageBuffer& right = getPage(file_, seps[1].second);
  EXPECT_EQ(left.tree->count, 2);  // "", "A"
  EXPECT_EQ(right.tree->count, 2);  // "B", "C"
  // In an index page a separator adds 9 plus its key length: 9 for "" and 10 for "B".
  EXPECT_EQ(r.sizeEstimate, 13 + 9 + 10);
  EXPECT_EQ(check(), "");
}

TEST_F(RecordTreeTest, DeletingFirstAndLastRecordsOfALeafFixesItsSeparator) {
  const std::string big(6000 - 1, 'x');
  for (const char* k : {"A", "B", "C"}) insert(k, big);
  const std::int32_t rightNumber = separators(root())[1].second;

  // B is both the first record of the right leaf and the key of its separator. The separator has
  // to become C while still leading to the same page, or the index would no longer match the
  // leaf's first key.
  remove("B");
  auto seps = separators(root());
  ASSERT_EQ(seps.size(), 2u);
  EXPECT_EQ(seps[1], std::make_pair(std::string("C"), rightNumber));
  EXPECT_EQ(check(), "");

  remove("C");  // the leaf empties: it goes with its separator
  seps = separators(root());
  ASSERT_EQ(seps.size(), 1u);
  EXPECT_EQ(seps[0].first, "");
  EXPECT_EQ(findCachedPage(file_.cache, rightNumber), nullptr);
  EXPECT_EQ(root().level, 1);  // the tree never becomes lower
  EXPECT_EQ(scan(), std::vector<std::string>{"A"});
  EXPECT_EQ(check(), "");
}

TEST_F(RecordTreeTest, LargestRecordFitsAloneInALeaf) {
  // Key and data make 15076 bytes, so alone the record gives 13 + 5 + 15076 = 15094, which a leaf
  // may just reach. Sharing with the empty-key record would give 15099, so the two are split.
  insert("k", std::string(15076 - 1, 'x'));
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_EQ(stats.pages, 3u);  // root and two leaves: "" and the big record
  EXPECT_EQ(getPage(file_, separators(root())[1].second).sizeEstimate, 15094);
}

TEST_F(RecordTreeTest, FindNextCrossesPagesAndKeepsOrder) {
  std::vector<std::string> keys;
  // 7 and 400 share no factor, so i * 7 % 400 visits each number from 0 to 399 once, out of order.
  // The keys run from key1000 to key1399, all of one length, so sorting them as text matches their
  // numbers.
  for (int i = 0; i < 400; ++i) keys.push_back("key" + std::to_string(1000 + i * 7 % 400));
  for (const std::string& k : keys) insert(k, std::string(60, 'd'));
  std::sort(keys.begin(), keys.end());
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_GT(stats.pages, 5u);
  EXPECT_EQ(scan(), keys);
}

class RecordTreeDeathTest : public RecordTreeTest {};

TEST_F(RecordTreeDeathTest, MisuseEndsInInternalErrors) {
  // The death statements run in child processes, so in this process the tree keeps "a" and the
  // empty-key record throughout.
  insert("a");
  EXPECT_DEATH(insert("a"), "line 701");
  // 3 key bytes and 15074 data bytes make 15077, one more than the largest record that fits alone
  // in a leaf.
  EXPECT_DEATH(insert("big", std::string(15077 - 3, 'x')), "line 1374");
  // Keys too long for two to share an index page would raise the root
  // without end: refused before they enter the tree.
  EXPECT_DEATH(insert(std::string(page_format::kMaxKeyLength + 1, 'k')), "line 1205");
  // The empty-key record cannot be deleted; a null record, as in the call after this, is simply
  // ignored.
  EXPECT_DEATH(deleteRecord(file_, exact("")), "line 1215");
  deleteRecord(file_, nullptr);
  // Switched on after "a" is stored, so searches still find it while the changing calls are
  // refused, findForChange among them.
  file_.mode.readingOnly = true;
  EXPECT_DEATH(insert("b"), "line 1204");
  EXPECT_DEATH((void)insertNewRecord(file_, record("b")), "line 1204");
  RecordPtr probe(record("a"));
  EXPECT_DEATH((void)findForChange(file_, *probe), "line 1204");
  EXPECT_DEATH(deleteRecord(file_, exact("a")), "line 1213");
}

TEST_F(RecordTreeTest, KeysOfTheLongestLengthBuildATreeOfIndexPages) {
  // Keys differ in their first three digits and are filled to the longest length allowed.
  // Separators this long leave room for few on an index page, so index pages need index pages
  // above them.
  for (int i = 0; i < 60; ++i) insert(std::to_string(100 + i) + std::string(page_format::kMaxKeyLength - 3, 'k'));
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_EQ(stats.records, 61u);
  EXPECT_GE(stats.height, 3u);
}

TEST_F(RecordTreeTest, LongKeysShareIndexPages) {
  // By the estimate for separators, two of these keys take 13 + 2 * 7009 = 14031 and a third would
  // pass 15094, so index pages split after very few children.
  for (char c = 'a'; c < 'a' + 12; ++c) insert(std::string(7000, c), std::string(100, 'x'));
  TreeStats stats;
  EXPECT_EQ(check(&stats), "");
  EXPECT_EQ(stats.records, 13u);
  EXPECT_EQ(scan().size(), 12u);
}

// What varies between random runs: how keys and data are drawn, and how many batches of 250 steps
// follow. Both functions draw from the generator of the run and keep no state of their own.
struct ModelProfile {
  std::string (*key)(std::mt19937&);
  std::string (*data)(std::mt19937&);
  int batches;
};

// Many short keys and a few long ones, mostly small data.
const ModelProfile kMixedRecords{
    [](std::mt19937& rng) {
      std::string k = "k" + std::to_string(rng() % 3000);
      if (rng() % 10 == 0) k += std::string(rng() % 600, 'p');  // long keys make deep trees
      return k;
    },
    [](std::mt19937& rng) {
      return std::string(rng() % 8 == 0 ? rng() % 3000 : rng() % 40, static_cast<char>('a' + rng() % 26));
    },
    40};

// Keys of very different lengths on pages of few records: deleting a leaf's
// first record often gives its separator a longer key, which can split index
// pages while a deletion is still fixing the levels above.
const ModelProfile kLongKeysBigRecords{
    [](std::mt19937& rng) {
      std::string k(6, 'a');
      for (char& c : k) c = static_cast<char>('a' + rng() % 26);
      // Half of the keys stay at six letters, the others grow by 500 to 3499 bytes, so
      // neighbouring separators can differ greatly in size.
      return k + std::string(rng() % 2 ? 500 + rng() % 3000 : 0, 'q');
    },
    [](std::mt19937&) { return std::string(2000, 'd'); }, 12};

// Thousands of inserts and deletes against a std::map, the whole tree checked
// after each batch, then emptied again.
void RecordTreeTest::runModel(unsigned seed, const ModelProfile& profile) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::map<std::string, std::string> model;
  std::size_t highest = 0;
  for (int batch = 0; batch < profile.batches; ++batch) {
    // Two batches that grow the tree are followed by one that mostly deletes.
    const bool growing = batch % 3 != 2;
    for (int i = 0; i < 250; ++i) {
      const std::string key = profile.key(rng);
      // The first stored key at or above the drawn one, so a deletion nearly always has a target
      // even when the drawn key is not stored.
      auto it = model.lower_bound(key);
      if (!growing && it != model.end() && rng() % 4 != 0) {
        // The tree goes first: it->first is read from the model entry that the erase destroys.
        remove(it->first);
        model.erase(it);
      } else if (model.count(key) == 0) {
        const std::string data = profile.data(rng);
        if (rng() % 2 == 0) {
          insert(key, data);
        } else {
          ASSERT_TRUE(insertNewRecord(file_, record(key, data))) << key;
        }
        model[key] = data;
      } else {
        // Refused for a key already stored: the record stays ours, the stored one as it was.
        RecordPtr again(record(key, "other data"));
        ASSERT_FALSE(insertNewRecord(file_, again.get())) << key;
      }
    }
    TreeStats stats;
    ASSERT_EQ(check(&stats), "") << "batch " << batch;
    ASSERT_EQ(stats.records, model.size() + 1);
    highest = std::max(highest, stats.height);
    for (int probe = 0; probe < 50; ++probe) {
      const std::string key = profile.key(rng);
      auto it = model.find(key);
      RecordNode* f = exact(key);
      ASSERT_EQ(f != nullptr, it != model.end()) << key;
      if (f) {
        ASSERT_EQ(dataText(*f), it->second);
      }
      // The entry before lower_bound is the greatest key strictly below, and upper_bound is the
      // smallest strictly above, matching the strict searches whether or not the key is stored.
      auto below = model.lower_bound(key);
      ASSERT_EQ(previous(key), below == model.begin() ? "none" : std::prev(below)->first);
      auto above = model.upper_bound(key);
      ASSERT_EQ(next(key), above == model.end() ? "none" : above->first);
      RecordPtr probeNext(record(key));
      // lookupNext may answer from a leaf's stored image, so it has to agree with findNext on the
      // same key.
      const RecordNode* n = lookupNext(file_, *probeNext);
      ASSERT_EQ(n ? keyText(*n) : "none", above == model.end() ? "none" : above->first);
    }
  }
  std::vector<std::string> keys;
  for (const auto& [k, v] : model) keys.push_back(k);
  EXPECT_EQ(scan(), keys);
  EXPECT_GE(highest, 3u);  // index pages above index pages were exercised
  std::printf("highest tree: %zu levels\n", highest);

  // Emptying the tree removes every page but the leftmost path.
  std::shuffle(keys.begin(), keys.end(), rng);
  for (const std::string& k : keys) remove(k);
  TreeStats stats;
  ASSERT_EQ(check(&stats), "");
  EXPECT_EQ(stats.records, 1u);
  // One page per level is left: the tree never becomes lower, and the leftmost leaf stays because
  // the empty-key record does.
  EXPECT_EQ(stats.pages, stats.height);
}

TEST_F(RecordTreeTest, RandomChangesMatchAModel) { runModel(tree_test::testSeed(), kMixedRecords); }

TEST_F(RecordTreeTest, GrowingSeparatorsDuringDeletionMatchAModel) {
  runModel(22, kLongKeysBigRecords);  // removing and re-inserting separators lost one here
  // Runs on the same store, which the first run left with just the empty-key record, so a fresh
  // model matches it. The levels built before remain, so this run starts on a tree that is already
  // high.
  runModel(tree_test::testSeed(), kLongKeysBigRecords);
}

}  // namespace
}  // namespace quillet::storage
