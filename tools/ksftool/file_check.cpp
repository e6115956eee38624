/*
 * Verifies a file by walking its page tree from the root, and gathers figures on pages, levels and
 * records along the way. Each page is read, decoded and held to the key range its parent's
 * separators give it, and the walk then goes down into its children. Pages already reached are
 * remembered, so none is visited twice, and at the end their number must equal the page slots of
 * the regions. The answer is the first fault found, or an empty string.
 */
#include "tools/ksftool/file_check.h"

#include <optional>
#include <span>

#include "storage/disk_file.h"
#include "storage/endian.h"
#include "storage/file_header.h"
#include "storage/format.h"
#include "storage/page_image.h"
#include "storage/page_tree.h"
#include "storage/record_node.h"
#include "storage/regions.h"
#include "storage/storage_file.h"
#include "storage/tree_check.h"

namespace quillet::ksftool {

namespace {

using storage::RecordNode;
using Key = std::vector<std::uint8_t>;

// With separators 10 and 20 the first child gets the range from 10 up to but not including 20. The
// last child takes over its parent's upper end, which is absent along the right edge of the tree.
struct Bounds {
  Key low;                 // every key is >= low
  std::optional<Key> high;  // and < high
};

std::string pageName(std::int32_t n) { return "page " + std::to_string(n); }

// Nodes of a page tree in key order.
void inOrder(RecordNode* t, std::vector<RecordNode*>& out) {
  // Branches end in a sentinel node, not in null.
  if (storage::isSentinel(t)) return;
  inOrder(t->left, out);
  out.push_back(t);
  inOrder(t->right, out);
}

class Checker {
 public:
  Checker(storage::StorageFile& file, TreeFigures& figures) : file_(file), figures_(figures) {
    for (int k = 1; k <= storage::kMaxPageBlocks; ++k) {
      const std::uint32_t start = file.header.regionStart(k);
      const std::uint32_t end = file.header.regionEnd(k);
      // Region k holds pages of k blocks, so a region 12 blocks long for k = 3 adds 4 slots.
      slots_ += (end - start) / static_cast<std::uint32_t>(k);
    }
  }

  // A change counter of 0 ends the check without looking at a tree. Otherwise the page count is
  // compared with the slots, so the figures must come in zeroed.
  std::string run() {
    if (!storage::headerIsSound(file_.header)) return "header: not sound";
    if (file_.header.changeCounter() == 0) return "";
    const std::int32_t root = file_.header.rootPage();
    Key smallest;
    std::string fault = visit(root, -1, Bounds{}, smallest);
    if (!fault.empty()) return fault;
    figures_.height = static_cast<int>(figures_.pagesPerLevel.size());
    if (figures_.pages != slots_)
      return "regions: " + std::to_string(slots_ - figures_.pages) + " page(s) not reached from the root";
    return "";
  }

 private:
  // Reads page n's image where a reader finds it (the log when redirected).
  std::string readImage(std::int32_t n, storage::PageImage& image) {
    const int c = storage::sizeClassOf(file_, n);
    if (n < 0 || c == 0) return pageName(n) + ": lies in no region";
    if (seen_.size() <= static_cast<std::size_t>(n)) seen_.resize(static_cast<std::size_t>(n) + 1);
    // This also stops a page that points back to one of its ancestors from sending the recursion
    // round for ever.
    if (seen_[static_cast<std::size_t>(n)]) return pageName(n) + ": reached twice";
    seen_[static_cast<std::size_t>(n)] = true;
    const std::uint32_t length = static_cast<std::uint32_t>(c) * storage::kBlockSize;
    std::uint32_t position = storage::pageOffset(static_cast<std::uint32_t>(n));
    // A page with a redirect is read at its log position instead of its home address; the first
    // match counts.
    for (const storage::Redirect& r : file_.redirects) {
      if (r.homeAddress == position) {
        position = r.logPosition;
        break;
      }
    }
    image.assign(length, 0);
    if (storage::readBlocks(*file_.disk, position, length, image.data()) != length)
      return pageName(n) + ": beyond the end of the file";
    const std::uint32_t stored = storage::imageStoredSize(image);
    // Rounds the stored size up to whole blocks: one byte more than a block needs two, so the page
    // must lie in region 2.
    if ((stored + storage::kBlockSize - 1) / storage::kBlockSize != static_cast<std::uint32_t>(c))
      return pageName(n) + ": image length does not match its region";
    return "";
  }

  // Checks the subtree of page n; `smallest` receives its smallest key.
  std::string visit(std::int32_t n, int level, const Bounds& bounds, Key& smallest) {
    storage::PageImage image;
    std::string fault = readImage(n, image);
    if (!fault.empty()) return fault;
    storage::DecodedPage page;
    if (const int code = storage::decodePageImage(image, file_.sentinel, page); code != 0)
      return pageName(n) + ": image does not decode (" + std::to_string(code) + ")";
    fault = checkDecoded(n, level, bounds, page, smallest);
    // The tree is freed here whatever the outcome, which lets checkDecoded return early. A
    // parent's tree stays in memory while its children are visited, since their ranges come from
    // its keys.
    storage::freePageTree(page.tree);
    return fault;
  }

  std::string checkDecoded(std::int32_t n, int level, const Bounds& bounds,
                           storage::DecodedPage& page, Key& smallest) {
    const std::string where = pageName(n) + ": ";
    // A level of -1 marks the root, whose level is not known beforehand and sets the size of the
    // per-level counts: a root at level 2 gives three entries.
    if (level >= 0 && page.level != level) return where + "level does not fit its parent";
    if (level < 0) figures_.pagesPerLevel.assign(page.level + 1u, 0);
    ++figures_.pages;
    ++figures_.pagesPerLevel[page.level];
    if (std::string f = storage::checkPageContents(page.tree, page.level, page.sizeEstimate); !f.empty())
      return where + f;
    std::vector<RecordNode*> nodes;
    inOrder(page.tree, nodes);
    if (nodes.empty()) return where + "holds no record";
    for (RecordNode* node : nodes) {
      if (storage::compareKeys(node->key(), bounds.low) < 0 ||
          (bounds.high && storage::compareKeys(node->key(), *bounds.high) >= 0))
        return where + "key out of the range its separator gives";
    }
    smallest.assign(nodes.front()->key().begin(), nodes.front()->key().end());
    // Together with the separator check below, an empty first key in the root means the leftmost
    // page on every level begins with the empty key.
    if (level < 0 && !smallest.empty()) return where + "the tree lacks the empty-key record";
    if (page.level == 0) {
      for (RecordNode* node : nodes) figures_.recordBytes += node->totalLength;
      figures_.records += nodes.size();
      return "";
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Bounds child{Key(nodes[i]->key().begin(), nodes[i]->key().end()), bounds.high};
      // The next separator closes the child's range; the last child keeps the upper end set above.
      if (i + 1 < nodes.size()) child.high = Key(nodes[i + 1]->key().begin(), nodes[i + 1]->key().end());
      Key first;
      std::string f = visit(nodes[i]->childPageNumber(), page.level - 1, child, first);
      if (!f.empty()) return f;
      // Stricter than the range check: the child must begin exactly at its separator, not merely
      // above it.
      if (first != child.low) return where + "separator differs from its child's first key";
    }
    return "";
  }

  storage::StorageFile& file_;
  TreeFigures& figures_;
  std::vector<bool> seen_;
  std::uint64_t slots_ = 0;
};

}  // namespace

// The figures are filled in during the walk, so after a fault they cover only the part visited so
// far.
std::string checkFile(storage::StorageFile& file, TreeFigures& figures) {
  return Checker(file, figures).run();
}

}  // namespace quillet::ksftool
