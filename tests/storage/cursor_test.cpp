#include "storage/tree/cursor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "storage/cache/page_cache.h"
#include "storage/commit/flush.h"
#include "storage/os/disk_file.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/record_tree.h"
#include "tests/storage/support/scratch_dir.h"
#include "tests/storage/support/store_helpers.h"

namespace quillet::storage {
namespace {

using testing::kCreateDenyWrite;
using testing::OpenFile;
using testing::ScratchDir;

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Five padded digits make byte order equal number order: k00009 sorts before k00010, while
// unpadded k10 would sort before k9.
std::string key(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "k%05d", i);
  return text;
}

// Null gives a readable text, so a failed lookup shows up in a comparison instead of crashing the
// test.
std::string keyOf(const RecordNode* r) {
  return r == nullptr ? "(none)" : std::string(reinterpret_cast<const char*>(r->bytes()), r->keyLength);
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { cursorInit(cursor_, *store_); }
  void TearDown() override { cursorReset(cursor_); }

  // Moves the cursor to the stored record with this key.
  RecordNode* seek(const std::string& k) {
    cursorSet(cursor_, makeRecord(bytes(k)), false);
    return cursorCurrent(cursor_);
  }

  void fill(int count, std::size_t dataLength) {
    for (int i = 0; i < count; ++i) testing::put(*store_, key(i), std::string(dataLength, 'd'));
  }

  OpenFile store_;  // a store in memory: every page stays cached
  // Declared after the store, so it is destroyed before it.
  RecordCursor cursor_;
};

TEST_F(CursorTest, SetOnAPrivateRecordFindsTheStoredRecordWithItsData) {
  testing::put(*store_, "a", "stored");
  RecordNode* r = seek("a");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->data().data()), r->dataLength()), "stored");
  EXPECT_NE(cursor_.page, nullptr);
  EXPECT_EQ(seek("b"), nullptr);  // not stored
  cursorSet(cursor_, newRecord(0, 0), false);
  EXPECT_EQ(cursorCurrent(cursor_), nullptr);  // the empty-key record is never shown
}

TEST_F(CursorTest, FindsItsRecordAgainAfterItsPageSplits) {
  fill(10, 100);
  ASSERT_NE(seek(key(3)), nullptr);
  PageBuffer* page = cursor_.page;
  // Appending fills the leaf that holds record 3. The split is what ends this loop: it has no
  // other bound and relies on the cursor letting go of the page.
  for (int i = 10; cursor_.page == page; ++i) testing::put(*store_, key(i), std::string(100, 'd'));
  EXPECT_EQ(cursor_.page, nullptr);  // detached by the split, holding a key copy
  EXPECT_EQ(keyOf(cursorCurrent(cursor_)), key(3));
  // The lookup above has tied the cursor to the stored record again; 100 data bytes show that it
  // is not the bare key copy.
  EXPECT_EQ(cursor_.current->dataLength(), 100);
}

TEST_F(CursorTest, AppendsJustAboveGoIntoTheLeafUntilItSplitsThenIntoTheRightPage) {
  fill(1, 150);
  ASSERT_NE(seek(key(0)), nullptr);
  int splits = 0;
  for (int i = 1; i < 200; ++i) {
    // Taken before the insert, as a changed page is how the loop recognises a split.
    PageBuffer* before = cursor_.page;
    RecordNode* r = cursorInsert(cursor_, makeRecord(bytes(key(i)), bytes(std::string(150, 'a'))));
    ASSERT_EQ(keyOf(r), key(i));
    ASSERT_NE(cursor_.page, nullptr);
    if (cursor_.page != before) {
      ++splits;
      // After a split the record lies in the right-hand page, first found again.
      EXPECT_EQ(inPageSuccessor(r), nullptr);
    } else {
      EXPECT_EQ(cursor_.current, r);
    }
  }
  // 200 records of 150 data bytes make 30,000 bytes, enough for several leaves.
  EXPECT_GT(splits, 2);
  const auto all = testing::records(*store_);
  // The count and both end keys show that no split lost a record.
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all.begin()->first, key(0));
  EXPECT_EQ(all.rbegin()->first, key(199));
}

TEST_F(CursorTest, InsertOutsideTheFastPathGoesThroughTheTree) {
  fill(5, 10);
  ASSERT_NE(seek(key(3)), nullptr);
  // Below the cursor's record: not the fast path, still inserted in order.
  RecordNode* r = cursorInsert(cursor_, makeRecord(bytes("a-first")));
  EXPECT_EQ(keyOf(r), "a-first");
  // 'a' sorts below 'k', so the new key comes first in the whole store, far from the cursor's
  // record.
  EXPECT_EQ(testing::records(*store_).begin()->first, "a-first");
}

TEST_F(CursorTest, DeleteBackInsideAPageStaysOnThePage) {
  fill(5, 10);
  ASSERT_NE(seek(key(3)), nullptr);
  PageBuffer* page = cursor_.page;
  // A second cursor on the same record shows that a deletion through one cursor also reaches the
  // others standing there.
  RecordCursor other;
  cursorInit(other, *store_);
  cursorSet(other, makeRecord(bytes(key(3))), false);
  ASSERT_NE(cursorCurrent(other), nullptr);

  cursorDeleteBack(cursor_);
  EXPECT_EQ(cursor_.page, page);
  // Reads the field directly, without cursorCurrent, to show that the step back to record 2
  // happened in place and needed no new search.
  EXPECT_EQ(keyOf(cursor_.current), key(2));
  EXPECT_TRUE(page->modified);
  EXPECT_EQ(cursorCurrent(other), nullptr);  // its record is gone
  cursorReset(other);
  EXPECT_FALSE(testing::get(*store_, key(3)).has_value());
  EXPECT_EQ(testing::records(*store_).size(), 4u);
}

TEST_F(CursorTest, DeleteBackOnTheFirstRecordOfAPageGoesThroughTheTree) {
  fill(120, 200);
  // The first record of the second leaf.
  int first = 1;
  // Starts at 1 so that key(first - 1) exists, and stops at a record with no predecessor on its
  // page. Reaching 120 would mean that no page boundary was found, which the assertion below
  // reports.
  for (; first < 120; ++first) {
    RecordNode* r = seek(key(first));
    ASSERT_NE(r, nullptr);
    if (inPagePredecessor(r) == nullptr) break;
  }
  ASSERT_LT(first, 120);
  cursorDeleteBack(cursor_);
  // The new position may lie on another page, so the cursor holds no page until cursorCurrent
  // searches for it.
  EXPECT_EQ(cursor_.page, nullptr);
  EXPECT_EQ(keyOf(cursorCurrent(cursor_)), key(first - 1));
  EXPECT_FALSE(testing::get(*store_, key(first)).has_value());
  // Every other record is still found through the separators.
  for (int i = 0; i < 120; ++i) EXPECT_EQ(testing::get(*store_, key(i)).has_value(), i != first) << i;
}

// A walk by cursorNext, each step from the key found last, between changes
// that insert just behind and ahead of the cursor, delete its record or the
// next one, or split its page: every step must give the model's successor.
TEST_F(CursorTest, NextFollowsTheTreeThroughChangesAroundTheCursor) {
  std::map<std::string, std::string> model;
  auto put = [&](const std::string& k) {
    testing::put(*store_, k, std::string(60, 'd'));
    model[k] = std::string(60, 'd');
  };
  auto erase = [&](const std::string& k) {
    testing::erase(*store_, k);
    model.erase(k);
  };
  for (int i = 0; i < 400; i += 2) put(key(i));
  std::mt19937 random(25);
  std::string at;  // the empty key: the walk starts before every record
  for (int steps = 0; steps < 3000; ++steps) {
    const RecordNode* next = cursorNext(cursor_, *RecordPtr(makeRecord(bytes(at))));
    auto expected = model.upper_bound(at);
    if (expected == model.end()) {
      ASSERT_EQ(next, nullptr) << "after " << at;
      at.clear();
      continue;
    }
    ASSERT_EQ(keyOf(next), expected->first) << "after " << at;
    at = expected->first;
    const int n = std::stoi(at.substr(1));
    switch (random() % 6) {
      case 0: put(key(n) + "+"); break;                   // just ahead, on the same leaf
      case 1: if (n > 0) put(key(n - 1) + "b"); break;    // behind, between it and its predecessor
      case 2: erase(at); break;                           // the cursor's own record
      case 3: if (std::next(expected) != model.end()) erase(std::next(expected)->first); break;
      case 4: for (int i = 0; i < 30; ++i) put(key(n) + "s" + key(i)); break;  // splits the leaf
      default: break;                                     // a plain step
    }
  }
}

TEST_F(CursorTest, NextJumpsAndStepsBackThroughTheTree) {
  fill(300, 80);
  const struct {
    std::string from, expected;
  } cases[] = {
      {key(10), key(11)},  {key(250), key(251)}, {key(20), key(21)},  // far ahead, then behind
      {key(20) + "x", key(21)},  // a key not stored
      {key(299), "(none)"},      {"", key(0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keyOf(cursorNext(cursor_, *RecordPtr(makeRecord(bytes(c.from))))), c.expected) << c.from;
}

TEST(CursorEvictionTest, FindsItsRecordAgainAfterItsPageLeftTheCache) {
  testing::ScopedCacheBudget tiny(1);
  ScratchDir dir;
  const std::string path = dir.file("big.ksf");
  {
    OpenFile f;
    ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
    for (int i = 0; i < 3000; ++i) testing::put(*f, key(i), std::string(200, 'e'));
    ASSERT_EQ(flush(*f), 0);
  }
  OpenFile f;
  ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
  RecordCursor cursor;
  cursorInit(cursor, *f);
  cursorSet(cursor, makeRecord(bytes(key(5))), false);
  ASSERT_NE(cursorCurrent(cursor), nullptr);
  for (int i = 0; i < 3000 && cursor.page != nullptr; i += 7) (void)testing::get(*f, key(i));
  EXPECT_EQ(cursor.page, nullptr);  // evicted with its page
  EXPECT_EQ(keyOf(cursorCurrent(cursor)), key(5));
  // A walk whose leaves leave the cache between steps still meets every record.
  std::string at;
  int seen = 0;
  while (const RecordNode* next = cursorNext(cursor, *RecordPtr(makeRecord(bytes(at))))) {
    ASSERT_EQ(keyOf(next), key(seen));
    at = keyOf(next);
    ++seen;
    if (seen % 13 == 0) (void)testing::get(*f, key((seen * 7919) % 3000));
  }
  EXPECT_EQ(seen, 3000);
  cursorReset(cursor);
}


TEST(CursorFileTest, DataChangedInPlaceReachesTheDiskAfterMarkChanged) {
  ScratchDir dir;
  const std::string path = dir.file("cards.ksf");
  {
    OpenFile f;
    ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
    testing::put(*f, "card", "old-data");
    ASSERT_EQ(flush(*f), 0);
  }
  OpenFile f;
  ASSERT_EQ(f.open(path, kCreateDenyWrite), 0);
  RecordCursor cursor;
  cursorInit(cursor, *f);
  cursorSet(cursor, makeRecord(bytes("card")), false);
  RecordNode* r = cursorCurrent(cursor);
  ASSERT_NE(r, nullptr);
  ASSERT_FALSE(cursor.page->modified);  // read from disk, clean
  // The data starts right behind the key. "new" is as long as the "old" it replaces, so the record
  // keeps its size and "old-data" becomes "new-data".
  std::copy_n("new", 3, r->bytes() + r->keyLength);
  // The bytes were written past the cursor's functions, so the page has to be marked as modified
  // by hand.
  cursorMarkChanged(cursor);
  EXPECT_TRUE(cursor.page->modified);
  cursorReset(cursor);
  ASSERT_EQ(flush(*f), 0);
  // Closed first, as the check below reads the file by its path.
  f.close();
  EXPECT_EQ(testing::recordsOf(path).at("card"), "new-data");
}

TEST(CursorDeathTest, WritingThroughACursorInReadingOnlyModeIsAnInternalError) {
  OpenFile store;
  testing::put(*store, "a", "1");
  RecordCursor cursor;
  cursorInit(cursor, *store);
  cursorSet(cursor, makeRecord(bytes("a")), false);
  ASSERT_NE(cursorCurrent(cursor), nullptr);
  store->mode.readingOnly = true;
  EXPECT_DEATH(cursorInsert(cursor, makeRecord(bytes("b"))), "ksfbt line 226");
  EXPECT_DEATH(cursorMarkChanged(cursor), "ksfbt line 332");
  store->mode.readingOnly = false;
  cursorReset(cursor);
}

}  // namespace
}  // namespace quillet::storage
