// The region table: region k (1..59) holds only pages of k blocks, packed
// without holes from start[k] to end[k]; regions lie in order with free gaps
// between them.  These operations place, move and pack pages; every move
// goes through the caller's PageMover, which keeps the tree's references
// right.
//
// Invariants of the table (headerIsSound checks them on a header from disk):
//  - start[0] = end[0] = 0 and start[1] = 0;
//  - end[k-1] <= start[k] <= end[k], and (end[k] - start[k]) % k == 0;
//  - end[59] <= kMaxDataBlocks, so every page lies below the lock area.
#pragma once

#include <cstdint>

namespace quillet::storage {

class FileHeader;

// What the region table asks of the pages it moves.  The table itself
// lives in the header; the pages and the references to them belong to the
// tree above (FilePageMover, tree/page_renumber.h).
class PageMover {
 public:
  // Gives page `from` the number `to`, keeping every reference to it right.
  virtual void renumber(std::int32_t from, std::int32_t to) = 0;
  // A fresh temporary number, on no slot.
  virtual std::int32_t temporaryNumber() = 0;

 protected:
  ~PageMover() = default;
};

// The size class of a page number is the header's (sizeClassOf,
// file_header.h).

// Moves page n to a slot of class c (0: takes it out of the regions).
void assignPlace(FileHeader& header, PageMover& pages, std::int32_t n, int c);
// Makes a slot for one page of class c and returns its number.  The slot's
// old occupant, if any, has been moved away.
std::int32_t allocateSlot(FileHeader& header, PageMover& pages, int c);
// Fills the hole left by page n with the last page of its region.
void freeSlot(FileHeader& header, PageMover& pages, std::int32_t n);
[[nodiscard]] bool makeRoomBelow(FileHeader& header, PageMover& pages, int k, std::uint32_t need);
void makeRoomAbove(FileHeader& header, PageMover& pages, int k, std::uint32_t need);
// Slides every region down onto the one below it, leaving gaps smaller than
// one page of the region's class.
void compactRegions(FileHeader& header, PageMover& pages);

// Code of a check on requests only a broken caller makes.
inline constexpr int kErrRoomOverPage = 1791;  // makeRoomAbove asked for over one page of class k

}  // namespace quillet::storage
