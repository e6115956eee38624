// Helpers for tests of records, page trees and page images.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"

namespace quillet::storage::tree_test {

// A fresh record with the given key and data bytes.
RecordNode* record(std::string_view key, std::string_view data = "");
std::string keyText(const RecordNode& r);
std::string dataText(const RecordNode& r);

// A page tree with its own sentinel; frees its nodes when destroyed.
struct TestPage {
  RecordNode sentinel;
  RecordNode* root;
  TestPage();
  ~TestPage();
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;
  void insert(std::string_view key, std::string_view data = "");
  // Removes and frees the node with this key (which must be present).
  void remove(std::string_view key);
  RecordNode* find(std::string_view key);
  // A balanced tree as decoded pages have it, of these keys in order.
  void build(const std::vector<std::string>& keys);
  std::vector<std::string> keys();
  // Pre-order shape: "key(left,right)", "-" for an empty subtree.
  std::string shape();
};

std::string shapeOf(const RecordNode* t);

// An empty-tree sentinel of its own.
struct Sentinel {
  RecordNode node;
  Sentinel() { initSentinel(node); }
  RecordNode* get() { return &node; }
};

// Seed for a random test: $QUILLET_SEED when set (to replay a run), else a
// fresh one. Printed either way.
unsigned testSeed();

}  // namespace quillet::storage::tree_test
