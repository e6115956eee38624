/*
 * Keeps the records of one page in a binary search tree balanced by subtree counts. Insertion goes
 * down by key to an empty link, then on the way back recounts each node passed and may rotate it;
 * removal fills the gap from the larger side and only recounts. Both edit through a reference to
 * the link, so a root and an inner link are handled alike. Searches read the links, and steps to a
 * neighbour also need correct parents.
 */
#include "storage/page/page_tree.h"

#include "storage/internal_error.h"

namespace quillet::storage {
namespace {

// The link on one side of a node: the inner side of a left subtree is right.
RecordNode*& side(RecordNode* n, bool right) { return right ? n->right : n->left; }

// Lifts the child on one side of the slot's node into the slot.
void rotateUp(RecordNode*& slot, bool fromRight) {
  RecordNode* t = slot;
  RecordNode* top = side(t, fromRight);
  slot = top;
  side(t, fromRight) = side(top, !fromRight);
  side(top, !fromRight) = t;
  // t now hangs below top, so it is fixed first: top's count is summed from t's, and top's fix
  // sets the parent that t's own fix clears.
  fixNode(t);
  fixNode(top);
}

// Lifts the heavier child when its outer subtree holds at least as many nodes as the lighter side.
// With 0 nodes left and 1 right, d is 1 and the right child's left count is 0, so even two nodes
// rotate: adding a greater key to a single record makes the new one the root.
void rebalance(RecordNode*& slot) {
  RecordNode* t = slot;
  const int d = t->right->count - t->left->count;
  if (d < 0 && d + t->left->right->count < 0)
    rotateUp(slot, false);
  else if (d > 0 && d - t->right->left->count > 0)
    rotateUp(slot, true);
  else
    fixNode(t);
}

RecordNode* buildRange(std::span<RecordNode* const> records, RecordNode* sentinel) {
  if (records.empty()) return sentinel;
  const std::size_t half = records.size() / 2;
  RecordNode* node = records[half];
  node->left = buildRange(records.first(half), sentinel);
  node->right = buildRange(records.subspan(half + 1), sentinel);
  fixNode(node);
  return node;
}

// Greatest node whose key compares below `limit` with key: 1 for <=, 0 for <.
RecordNode* greatestBelow(RecordNode* t, const RecordNode& key, int limit) {
  RecordNode* best = nullptr;
  while (!isSentinel(t)) {
    if (compareKeys(*t, key) < limit) {
      best = t;
      t = t->right;
    } else {
      t = t->left;
    }
  }
  return best;
}

}  // namespace

// The children's counts must already be right, so callers work from the bottom up. The sentinel
// stands for many empty links at once, so its parent is not set.
void fixNode(RecordNode* n) {
  n->parent = nullptr;
  n->count = static_cast<std::uint16_t>(n->left->count + n->right->count + 1);
  if (!isSentinel(n->left)) n->left->parent = n;
  if (!isSentinel(n->right)) n->right->parent = n;
}

namespace {

// insertIntoPage's descent; false, with the tree untouched, at an equal key.
bool placeIntoPage(RecordNode* x, RecordNode*& slot) {
  RecordNode* t = slot;
  if (isSentinel(t)) {
    x->left = x->right = t;
    slot = x;
    fixNode(x);
    return true;
  }
  const int c = compareKeys(*x, *t);
  if (c == 0) return false;
  if (!placeIntoPage(x, c > 0 ? t->right : t->left)) return false;
  rebalance(slot);
  return true;
}

}  // namespace

void insertIntoPage(RecordNode* x, RecordNode*& slot) {
  if (!placeIntoPage(x, slot)) internalError(kErrEqualKeyInPage);
}

bool insertNewIntoPage(RecordNode* x, RecordNode*& slot) { return placeIntoPage(x, slot); }

RecordNode* extractExtreme(RecordNode* t, bool greatest) {
  RecordNode*& next = side(t, greatest);
  RecordNode* e;
  if (isSentinel(side(next, greatest))) {
    e = next;
    // e's other subtree moves up into its place; e itself keeps stale links and count for the
    // caller to replace.
    next = side(e, !greatest);
  } else {
    e = extractExtreme(next, greatest);
  }
  fixNode(t);
  return e;
}

RecordNode* removalReplacement(RecordNode* n) {
  const bool leftBigger = n->left->count > n->right->count;
  RecordNode* bigger = leftBigger ? n->left : n->right;
  RecordNode* other = leftBigger ? n->right : n->left;
  if (isSentinel(other)) return bigger;
  // The inner side of the bigger child faces n.
  const bool inner = leftBigger;
  if (isSentinel(side(bigger, inner))) {
    side(bigger, inner) = other;
    fixNode(bigger);
    return bigger;
  }
  // The neighbour of n in key order is taken from the side with more nodes, so it sorts between
  // what remains of both: with 3 left and 1 right, the left side's greatest moves up.
  RecordNode* e = extractExtreme(bigger, inner);
  side(e, !inner) = bigger;
  side(e, inner) = other;
  fixNode(e);
  return e;
}

// The way down goes by key but the match is by pointer, so another node with an equal key ends at
// the sentinel as an error, before any link has changed.
void removeFromPage(RecordNode* n, RecordNode*& slot) {
  RecordNode* t = slot;
  if (isSentinel(t)) internalError(kErrNodeNotInPage);
  if (t == n) {
    slot = removalReplacement(n);
    if (!isSentinel(slot)) slot->parent = nullptr;
  } else {
    removeFromPage(n, compareKeys(*n, *t) > 0 ? t->right : t->left);
    fixNode(t);
  }
}

void replaceInPage(RecordNode* old, RecordNode* replacement, RecordNode*& slot) {
  replacement->left = old->left;
  replacement->right = old->right;
  replacement->count = old->count;
  replacement->parent = old->parent;
  if (!isSentinel(old->left)) old->left->parent = replacement;
  if (!isSentinel(old->right)) old->right->parent = replacement;
  // The count carries over, so no ancestor needs a recount; `slot` is written only when old was
  // the root.
  RecordNode* up = old->parent;
  (up == nullptr ? slot : up->left == old ? up->left : up->right) = replacement;
  old->parent = nullptr;
  old->count = 0;
}

RecordNode* floorNode(RecordNode* t, const RecordNode& key) { return greatestBelow(t, key, 1); }

RecordNode* ceilingAboveNode(RecordNode* t, const RecordNode& key) {
  RecordNode* best = nullptr;
  while (!isSentinel(t)) {
    if (compareKeys(*t, key) > 0) {
      best = t;
      t = t->left;
    } else {
      t = t->right;
    }
  }
  return best;
}

RecordNode* lowerNode(RecordNode* t, const RecordNode& key) { return greatestBelow(t, key, 0); }

RecordNode* firstNode(RecordNode* t) {
  if (isSentinel(t)) return nullptr;
  while (!isSentinel(t->left)) t = t->left;
  return t;
}

RecordNode* lastNode(RecordNode* t) {
  if (isSentinel(t)) return nullptr;
  while (!isSentinel(t->right)) t = t->right;
  return t;
}

// Without a left subtree, the climb ends at the first ancestor that has n on its right, or at null
// when n holds the smallest key.
RecordNode* inPagePredecessor(RecordNode* n) {
  if (isSentinel(n)) return nullptr;
  if (!isSentinel(n->left)) return lastNode(n->left);
  while (n->parent != nullptr && n->parent->left == n) n = n->parent;
  return n->parent;
}

RecordNode* inPageSuccessor(RecordNode* n) {
  if (isSentinel(n)) return nullptr;
  if (!isSentinel(n->right)) return firstNode(n->right);
  while (n->parent != nullptr && n->parent->right == n) n = n->parent;
  return n->parent;
}

RecordNode* buildPageTree(std::span<RecordNode* const> records, RecordNode* sentinel) {
  RecordNode* root = buildRange(records, sentinel);
  if (!isSentinel(root)) root->parent = nullptr;
  return root;
}

// Children go first, because the links to them lie in the node being freed.
void freePageTree(RecordNode* t) {
  if (t == nullptr || isSentinel(t)) return;
  freePageTree(t->left);
  freePageTree(t->right);
  freeRecord(t);
}

}  // namespace quillet::storage
