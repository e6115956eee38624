// Page images from the fuzzer. A decoder that accepts an image must give a
// sound page tree whose records survive encoding and decoding again; one
// that refuses it must answer a code, never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "storage/page/page_image.h"
#include "storage/page/page_tree.h"
#include "storage/page/record_node.h"
#include "storage/page/run_length.h"
#include "storage/tree/tree_check.h"

using namespace quillet::storage;

namespace {

std::vector<std::vector<std::uint8_t>> recordsOf(RecordNode* tree) {
  std::vector<std::vector<std::uint8_t>> out;
  for (RecordNode* r = firstNode(tree); r != nullptr; r = inPageSuccessor(r)) {
    std::vector<std::uint8_t> bytes(r->bytes(), r->bytes() + r->totalLength);
    bytes.push_back(static_cast<std::uint8_t>(r->keyLength));
    bytes.push_back(static_cast<std::uint8_t>(r->keyLength >> 8));
    out.push_back(std::move(bytes));
  }
  return out;
}

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The coded-area reader on its own, with the first two bytes as the plain length.
  if (size >= 2) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8));
    (void)expandRecords(out, std::span(data + 2, size - 2));
  }

  RecordNode sentinel;
  initSentinel(sentinel);
  DecodedPage page;
  if (decodePageImage(std::span(data, size), &sentinel, page) != 0) return 0;
  require(checkPageTree(page.tree).empty());

  PageImage again;
  require(encodePageImage(page.tree, page.level, page.sizeEstimate, again) == 0);
  DecodedPage second;
  require(decodePageImage(again, &sentinel, second) == 0);
  require(recordsOf(page.tree) == recordsOf(second.tree) && page.level == second.level);
  if (page.tree != &sentinel) freePageTree(page.tree);
  if (second.tree != &sentinel) freePageTree(second.tree);
  return 0;
}
