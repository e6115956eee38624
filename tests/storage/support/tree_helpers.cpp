/*
 * Builds and prints in-memory page trees for tests. A TestPage starts with root at its own
 * sentinel, which stands for the empty tree; insert, remove and build change the tree from there,
 * and the destructor frees what is left. find, keys and shape only read it.
 */
#include "tree_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace quillet::storage::tree_test {
namespace {

std::span<const std::uint8_t> asBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

RecordNode* record(std::string_view key, std::string_view data) {
  return makeRecord(asBytes(key), asBytes(data));
}

std::string keyText(const RecordNode& r) { return {r.key().begin(), r.key().end()}; }
std::string dataText(const RecordNode& r) { return {r.data().begin(), r.data().end()}; }

TestPage::TestPage() {
  initSentinel(sentinel);
  root = &sentinel;
}

TestPage::~TestPage() { freePageTree(root); }

void TestPage::insert(std::string_view key, std::string_view data) {
  insertIntoPage(record(key, data), root);
}

RecordNode* TestPage::find(std::string_view key) {
  RecordPtr probe(record(key));
  // floorNode can return a node with a different key, hence the comparison before it counts as a
  // match.
  RecordNode* f = floorNode(root, *probe);
  return f != nullptr && compareKeys(*f, *probe) == 0 ? f : nullptr;
}

void TestPage::remove(std::string_view key) {
  RecordNode* n = find(key);
  // Unlinks the node before it is freed, since the tree still points to it until then.
  removeFromPage(n, root);
  freeRecord(n);
}

void TestPage::build(const std::vector<std::string>& keys) {
  freePageTree(root);
  std::vector<RecordNode*> nodes;
  for (const std::string& k : keys) nodes.push_back(record(k));
  root = buildPageTree(nodes, &sentinel);
}

std::vector<std::string> TestPage::keys() {
  std::vector<std::string> out;
  for (RecordNode* n = firstNode(root); n != nullptr; n = inPageSuccessor(n)) out.push_back(keyText(*n));
  return out;
}

std::string shapeOf(const RecordNode* t) {
  if (isSentinel(t)) return "-";
  std::string s = keyText(*t);
  // A node without children prints as its bare key: b over a and c gives "b(a,c)", b over a alone
  // "b(a,-)".
  if (isSentinel(t->left) && isSentinel(t->right)) return s;
  return s + "(" + shapeOf(t->left) + "," + shapeOf(t->right) + ")";
}

std::string TestPage::shape() { return shapeOf(root); }

unsigned testSeed() {
  const char* given = std::getenv("QUILLET_SEED");
  // Text that does not start with a number yields seed 0.
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                         : std::random_device{}();
  std::printf("random seed %u (replay with QUILLET_SEED=%u)\n", seed, seed);
  return seed;
}

}  // namespace quillet::storage::tree_test
