// The region table: region k (1..59) holds only pages of k blocks, packed
// without holes from start[k] to end[k]; regions lie in order with free gaps
// between them.  These operations place, move and pack pages; every move
// goes through renumberPage, which keeps the tree's references right.
//
// Invariants of the table (headerIsSound checks them on a header from disk):
//  - start[0] = end[0] = 0 and start[1] = 0;
//  - end[k-1] <= start[k] <= end[k], and (end[k] - start[k]) % k == 0;
//  - end[59] <= kMaxDataBlocks, so every page lies below the lock area.
#pragma once

#include <cstdint>

namespace quillet::storage {

struct StorageFile;

// The size class of a page number is the header's (sizeClassOf,
// file_header.h).

// Moves page n to a slot of class c (0: takes it out of the regions).
void assignPlace(StorageFile& file, std::int32_t n, int c);
// Makes a slot for one page of class c and returns its number.  The slot's
// old occupant, if any, has been moved away.
std::int32_t allocateSlot(StorageFile& file, int c);
// Fills the hole left by page n with the last page of its region.
void freeSlot(StorageFile& file, std::int32_t n);
// Gives page `from` the number `to`, fixing the root number or the separator
// that leads to it.
void renumberPage(StorageFile& file, std::int32_t from, std::int32_t to);
[[nodiscard]] bool makeRoomBelow(StorageFile& file, int k, std::uint32_t need);
void makeRoomAbove(StorageFile& file, int k, std::uint32_t need);
// Slides every region down onto the one below it, leaving gaps smaller than
// one page of the region's class.
void compactRegions(StorageFile& file);

// Codes of checks on requests only a broken caller or a damaged tree makes.
inline constexpr int kErrRoomOverPage = 1791;       // makeRoomAbove asked for over one page of class k
inline constexpr int kErrRenumberEmpty = 1901;      // renumberPage of a page with no key to find it by
inline constexpr int kErrNoSeparatorToPage = 1904;  // renumberPage found no separator leading to it

}  // namespace quillet::storage
