/*
 * Checks one page's in-memory tree and reports the first fault as text, an empty string meaning
 * none. checkPageContents runs checkPageTree first, which finds the sentinel and hands it to
 * checkSubtree for a recursive in-order walk; the size estimate and limits are looked at only once
 * the tree has passed.
 */
#include "storage/tree_check.h"

#include <cstddef>

#include "storage/page_format.h"
#include "storage/page_image.h"
#include "storage/page_tree.h"
#include "storage/record_node.h"

namespace quillet::storage {
namespace pf = page_format;
namespace {

// Walks the subtree in key order; `prev` is the last node visited.
std::string checkSubtree(const RecordNode* t, const RecordNode* sentinel, const RecordNode*& prev) {
  if (t == sentinel) return {};
  if (isSentinel(t)) return "a node links to a second empty-tree sentinel";
  // Parent links are tested for real children only, because one sentinel stands in for every
  // missing child.
  for (const RecordNode* child : {t->left, t->right})
    if (child != sentinel && child->parent != t) return "a child's parent link does not point to its node";
  if (std::string e = checkSubtree(t->left, sentinel, prev); !e.empty()) return e;
  if (prev != nullptr && compareKeys(*prev, *t) >= 0) return "keys are not strictly ascending";
  // Set between the two descents, so that the right subtree's smallest key is compared with this
  // node.
  prev = t;
  if (std::string e = checkSubtree(t->right, sentinel, prev); !e.empty()) return e;
  if (t->count != t->left->count + t->right->count + 1) return "a subtree count is wrong";
  return {};
}

// Needs a non-null node, which checkPageTree makes sure of before the call.
const RecordNode* findSentinel(const RecordNode* t) {
  while (!isSentinel(t)) t = t->left;
  return t;
}

}  // namespace

std::string checkPageTree(const RecordNode* tree) {
  if (tree == nullptr) return "the page has no tree";
  const RecordNode* sentinel = findSentinel(tree);
  // invariant: the sentinel has count 0 and links to itself
  if (sentinel->left != sentinel || sentinel->right != sentinel)
    return "the empty-tree sentinel does not link to itself";
  if (!isSentinel(tree) && tree->parent != nullptr) return "the tree root has a parent";
  const RecordNode* prev = nullptr;
  return checkSubtree(tree, sentinel, prev);
}

std::string checkPageContents(const RecordNode* tree, std::uint8_t level, std::uint16_t sizeEstimate) {
  if (std::string e = checkPageTree(tree); !e.empty()) return e;
  if (sizeEstimate != treeEstimate(tree, level)) return "the size estimate does not match the records";
  // invariant: pages are split until they meet both size limits
  if (pf::beyondSplitLimits(sizeEstimate, tree->count))
    return "the page exceeds the size limits";
  return {};
}

}  // namespace quillet::storage
