// The in-page record tree: the records of one page in a binary search tree
// ordered by key, linked by left/right/parent, balanced by subtree counts.
//
// Invariants of a page tree (checked by checkPageTree, tree_check.h):
//   - absent children are the file's sentinel (count 0, links to itself);
//   - every node's count = count(left) + count(right) + 1;
//   - every child's parent is its node; the root's parent is null;
//   - keys ascend strictly in order (no two records share a key).
// Insertion rebalances with at most one single rotation per node on the way
// up; removal never rotates.
#pragma once

#include <cstddef>
#include <span>

#include "storage/page/record_node.h"

namespace quillet::storage {

[[nodiscard]] inline bool isSentinel(const RecordNode* node) { return node->count == 0; }
[[nodiscard]] inline std::size_t subtreeCount(const RecordNode* node) { return node->count; }

// Recomputes n's count from its children and points the children back to n;
// n's own parent is cleared (its parent's fix sets it again).
void fixNode(RecordNode* n);

// Internal-error codes of the in-page tree.
inline constexpr int kErrEqualKeyInPage = 701;    // insertIntoPage found the key already there
inline constexpr int kErrNodeNotInPage = 775;     // removeFromPage of a node the tree lacks

// Places x under `slot` (a page's tree root, or a node's left or right link).
// An equal key already in the tree is kErrEqualKeyInPage.
void insertIntoPage(RecordNode* x, RecordNode*& slot);
// The same, but an equal key already in the tree leaves it untouched and is
// false.
[[nodiscard]] bool insertNewIntoPage(RecordNode* x, RecordNode*& slot);

// Unlinks n from the tree under `slot`; n is not freed. A tree that does not
// hold n is kErrNodeNotInPage. The new root's parent is cleared.
void removeFromPage(RecordNode* n, RecordNode*& slot);

// Puts `replacement` in old's place in the tree under `slot` (same links and
// count); old is unlinked, not freed. The replacement's key must sort
// between old's neighbours.
void replaceInPage(RecordNode* old, RecordNode* replacement, RecordNode*& slot);

// The subtree that takes n's place when n is removed (its parent is not set).
[[nodiscard]] RecordNode* removalReplacement(RecordNode* n);

// Unlinks and returns the greatest (greatest = true) or smallest node of the
// subtree t, which must have a child on that side; fixes the nodes passed.
[[nodiscard]] RecordNode* extractExtreme(RecordNode* t, bool greatest);

// Searches in a page tree t; null when there is no such node.
[[nodiscard]] RecordNode* floorNode(RecordNode* t, const RecordNode& key);         // <= key
[[nodiscard]] RecordNode* ceilingAboveNode(RecordNode* t, const RecordNode& key);  // > key
[[nodiscard]] RecordNode* lowerNode(RecordNode* t, const RecordNode& key);         // < key
[[nodiscard]] RecordNode* firstNode(RecordNode* t);
[[nodiscard]] RecordNode* lastNode(RecordNode* t);
[[nodiscard]] RecordNode* inPagePredecessor(RecordNode* n);
[[nodiscard]] RecordNode* inPageSuccessor(RecordNode* n);

// A tree of the given records (in key order) with record n/2 at the root and
// each half built the same way, as a decoded page has.
[[nodiscard]] RecordNode* buildPageTree(std::span<RecordNode* const> records, RecordNode* sentinel);

// Frees every node of the tree (not the sentinel).
void freePageTree(RecordNode* t);

}  // namespace quillet::storage
