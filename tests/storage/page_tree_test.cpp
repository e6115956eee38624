/*
 * Checks the ordering and copying of single records, then the balanced tree they form inside one
 * page. The tree tests fill a TestPage, by single inserts or by building from a sorted key list,
 * and compare its shape text; checkPageTree then returns a finding as text, with "" for none. In a
 * shape, k(l,r) is a node with its subtrees, a bare key has no children and - is an empty side. A
 * random run against std::set and a long ascending run go beyond the small tables.
 */
#include "storage/page/page_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "storage/tree/tree_check.h"
#include "support/tree_helpers.h"

namespace quillet::storage {
namespace {

using tree_test::keyText;
using tree_test::record;
using tree_test::TestPage;

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size:
// 7 gives 1 - 0 = 1, -7 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(RecordNodeTest, KeysCompareByUnsignedBytesShorterFirstIgnoringData) {
  struct Case {
    std::string a, b;
    int expected;
  } cases[] = {
      {"", "", 0},        {"", "a", -1},           {"a", "ab", -1},     {"ab", "a", 1},
      {"abc", "abd", -1}, {"\x80", "\x7f", 1},     {"\xff", "\x01\x02", 1},
      {"same", "same", 0},
  };
  // The two records carry different data, so equal keys must still compare as 0. The pair 0x80 and
  // 0x7f would come out reversed if bytes were compared as signed, and 0xff against 0x01 0x02
  // shows that the first differing byte decides before length does.
  for (const Case& c : cases) {
    RecordPtr a(record(c.a, "data one")), b(record(c.b, "x"));
    EXPECT_EQ(sign(compareKeys(*a, *b)), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(RecordNodeTest, CopiesKeepBytesAndLeaveTheTree) {
  RecordPtr r(record("key", "data"));
  // Nonzero tree fields are set first; otherwise the check that the copy's count is 0 would also
  // pass for a copy that took the field over.
  r->count = 3;
  r->childPage = 9;
  RecordPtr copy(copyRecord(*r)), key(keyCopy(*r));
  EXPECT_EQ(keyText(*copy), "key");
  EXPECT_EQ(tree_test::dataText(*copy), "data");
  EXPECT_EQ(copy->count, 0);
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(keyText(*key), "key");
  // The length of "key" alone: a key copy drops the four data bytes.
  EXPECT_EQ(key->totalLength, 3);
}

TEST(RecordNodeDeathTest, RecordOfTheLimitIsAnInternalError) {
  // The limit is exclusive and applies to the sum of both lengths: 100 + 14993 = 15093 is
  // accepted, 94 + 15000 = 15094 ends the process.
  RecordPtr largest(newRecord(100, 15093 - 100));
  EXPECT_EQ(largest->totalLength, 15093);
  EXPECT_DEATH((void)newRecord(94, 15000), "line 819");
}

TEST(PageTreeTest, InsertionsBalanceByCounts) {
  struct Case {
    std::vector<std::string> inserts;
    std::string shape;
  } cases[] = {
      {{"a", "b"}, "b(a,-)"},
      {{"b", "a"}, "a(-,b)"},
      {{"a", "b", "c"}, "b(a,c)"},
      {{"c", "b", "a"}, "b(a,c)"},
      {{"a", "b", "c", "d"}, "b(a,d(c,-))"},
      {{"a", "b", "c", "d", "e"}, "d(b(a,c),e)"},
      {{"b", "a", "c", "e", "d"}, "c(a(-,b),d(-,e))"},
  };
  for (const Case& c : cases) {
    TestPage page;
    // Order matters, since rebalancing happens during the inserts. With a to d stored as
    // b(a,d(c,-)), e lands right of d, which leaves one node on the left of b and three on the
    // right; d moves up and hands c to b, giving d(b(a,c),e).
    for (const std::string& k : c.inserts) page.insert(k);
    EXPECT_EQ(page.shape(), c.shape);
    EXPECT_EQ(checkPageTree(page.root), "");
  }
}

// An insert unless present takes a new key as insertIntoPage does and
// leaves the tree as it was at a key it holds.
TEST(PageTreeTest, InsertUnlessPresentLeavesTheTreeAtAnEqualKey) {
  TestPage page;
  for (const char* k : {"b", "a", "c", "e"}) page.insert(k);
  const std::string before = page.shape();
  for (const char* k : {"a", "e", "c"}) {
    // A refused record is not taken into the page, so the RecordPtr keeps ownership and frees it.
    RecordPtr again(record(k, "other"));
    EXPECT_FALSE(insertNewIntoPage(again.get(), page.root)) << k;
    EXPECT_EQ(page.shape(), before) << k;
  }
  // An accepted record passes to the page, hence no owner here. The resulting shape is the one
  // plain inserts of b, a, c, e, d give above, so the refused attempts left no trace in the
  // counts.
  EXPECT_TRUE(insertNewIntoPage(record("d"), page.root));
  EXPECT_EQ(page.shape(), "c(a(-,b),d(-,e))");
  EXPECT_EQ(checkPageTree(page.root), "");
}

TEST(PageTreeTest, DecodedShapeHasTheMedianAtTheRoot) {
  struct Case {
    std::string keys, shape;
  } cases[] = {
      {"", "-"},
      {"a", "a"},
      {"ab", "b(a,-)"},
      {"abcd", "c(b(a,-),d)"},
      {"abcde", "c(b(a,-),e(d,-))"},
      {"abcdefg", "d(b(a,c),f(e,g))"},
  };
  for (const Case& c : cases) {
    TestPage page;
    std::vector<std::string> keys;
    for (char ch : c.keys) keys.emplace_back(1, ch);
    // The root is the key at index n/2 and both halves repeat the rule. For abcde that is index 2,
    // c; the left half ab then takes index 1, b, with a below it.
    page.build(keys);
    EXPECT_EQ(page.shape(), c.shape);
    EXPECT_EQ(checkPageTree(page.root), "");
  }
}

TEST(PageTreeTest, RemovalRuleReplacesFromTheBiggerSide) {
  struct Case {
    std::string keys, remove, shape;
  } cases[] = {
      {"ab", "b", "a"},                             // no smaller side: the bigger child moves up
      {"abc", "b", "c(a,-)"},                       // tie: right side; adopts the left as inner child
      {"abc", "a", "b(-,c)"},
      {"abcdefg", "d", "e(b(a,c),f(-,g))"},         // smallest of the right subtree
      {"abcdefg", "b", "d(c(a,-),f(e,g))"},
      {"abcdef", "d", "c(b(a,-),f(e,-))"},          // left bigger: greatest of the left subtree
      {"abcdefghijklmno", "h", "i(d(b(a,c),f(e,g)),l(j(-,k),n(m,o)))"},
      {"abcdefg", "g", "d(b(a,c),f(e,-))"},
  };
  for (const Case& c : cases) {
    TestPage page;
    std::vector<std::string> keys;
    for (char ch : c.keys) keys.emplace_back(1, ch);
    page.build(keys);
    // The tree before the removal follows the median rule: abcdef is d(b(a,c),f(e,-)). Removing d
    // finds three nodes on the left and two on the right, so c, the greatest on the left, takes
    // its place.
    page.remove(c.remove);
    EXPECT_EQ(page.shape(), c.shape) << c.keys << " - " << c.remove;
    EXPECT_EQ(checkPageTree(page.root), "");
  }
}

TEST(PageTreeTest, SearchesWithinAPage) {
  TestPage page;
  for (const char* k : {"d", "b", "f", "ab"}) page.insert(k);
  auto text = [](RecordNode* n) { return n ? keyText(*n) : std::string("none"); };
  struct Case {
    std::string key, floor, ceilingAbove, lower;
  } cases[] = {
      {"", "none", "ab", "none"}, {"a", "none", "ab", "none"}, {"ab", "ab", "b", "none"},
      {"b", "b", "d", "ab"},      {"c", "b", "d", "b"},        {"f", "f", "none", "d"},
      {"z", "f", "none", "f"},
  };
  // The three searches differ at a stored key: for "b" the floor is b itself, while ceilingAbove
  // and lower are strict and give d and ab. Between keys, as for "c", floor and lower agree.
  for (const Case& c : cases) {
    RecordPtr k(record(c.key));
    EXPECT_EQ(text(floorNode(page.root, *k)), c.floor) << c.key;
    EXPECT_EQ(text(ceilingAboveNode(page.root, *k)), c.ceilingAbove) << c.key;
    EXPECT_EQ(text(lowerNode(page.root, *k)), c.lower) << c.key;
  }
  EXPECT_EQ(text(firstNode(page.root)), "ab");
  EXPECT_EQ(text(lastNode(page.root)), "f");
  EXPECT_EQ(page.keys(), (std::vector<std::string>{"ab", "b", "d", "f"}));
  std::vector<std::string> backwards;
  for (RecordNode* n = lastNode(page.root); n; n = inPagePredecessor(n)) backwards.push_back(keyText(*n));
  EXPECT_EQ(backwards, (std::vector<std::string>{"f", "d", "b", "ab"}));
  // The sentinel stands for an empty tree; null here lets a walk over an empty page end at once.
  EXPECT_EQ(firstNode(&page.sentinel), nullptr);
  EXPECT_EQ(inPageSuccessor(&page.sentinel), nullptr);
}

TEST(PageTreeDeathTest, DuplicateKeyAndMissingNodeAreInternalErrors) {
  TestPage page;
  page.insert("a", "one");
  page.insert("b");
  // The death statement runs in a child process, so this page still holds just a and b afterwards,
  // and the text is matched against the child's error output.
  EXPECT_DEATH(page.insert("a", "two"), "line 701");
  RecordPtr stray(record("c"));
  EXPECT_DEATH(removeFromPage(stray.get(), page.root), "line 775");
}

// Counts levels down to the sentinel, which is 0 high, so a single node has height 1.
std::size_t height(const RecordNode* t) {
  return isSentinel(t) ? 0 : 1 + std::max(height(t->left), height(t->right));
}

TEST(PageTreeTest, RandomInsertsAndRemovalsKeepTheInvariants) {
  const unsigned seed = tree_test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  TestPage page;
  std::set<std::string> model;
  for (int step = 0; step < 4000; ++step) {
    const std::string key = std::to_string(rng() % 600);
    // A stored key is removed two times out of three and otherwise left alone, since inserting it
    // again would be fatal. Inserts and removals balance near 360 of the 600 keys, so both keep
    // happening.
    if (model.count(key) != 0 && rng() % 3 != 0) {
      page.remove(key);
      model.erase(key);
    } else if (model.count(key) == 0) {
      page.insert(key);
      model.insert(key);
    }
    if (step % 50 == 0) {
      ASSERT_EQ(checkPageTree(page.root), "") << "step " << step;
      ASSERT_EQ(page.keys(), std::vector<std::string>(model.begin(), model.end()));
    }
  }
  // The last check in the loop is at step 3950; this one covers the 49 steps after it.
  ASSERT_EQ(checkPageTree(page.root), "");
}

TEST(PageTreeTest, AscendingInsertsStayShallow) {
  TestPage page;
  char key[16];
  for (int i = 0; i < 3000; ++i) {
    // Zero padding makes byte order equal numeric order; unpadded, "10" would sort before "2" and
    // the inserts would not ascend.
    std::snprintf(key, sizeof key, "%05d", i);
    page.insert(key);
  }
  EXPECT_EQ(checkPageTree(page.root), "");
  EXPECT_EQ(page.root->count, 3000);
  // log2(3000) is about 11.55, cut to 11, so the bound is 2 * 11 + 2 = 24 levels, where an
  // unbalanced tree would be 3000 high.
  EXPECT_LE(height(page.root), 2 * static_cast<std::size_t>(std::log2(3000.0)) + 2);
}

}  // namespace
}  // namespace quillet::storage
