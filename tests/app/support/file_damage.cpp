/*
 * Makes damaged copies of a file's bytes for tests. The fixed damages read the file header to find
 * where the pages lie, then cut the file or flip or zero bytes there; the random damage needs only
 * a seed and the file's length. The caller's bytes stay unchanged, and the result is a new string.
 */
#include "tests/app/support/file_damage.h"

#include <algorithm>
#include <iterator>
#include <random>

#include "storage/format.h"
#include "storage/page/file_header.h"

namespace quillet::testing {

namespace {

struct Slot {
  std::size_t offset = 0, length = 0;
};

// Every page slot of every region, in file order.
std::vector<Slot> slotsOf(const std::string& bytes) {
  // A file shorter than the header fills only its first bytes; the others keep their default.
  storage::FileHeader header;
  std::copy_n(bytes.begin(), std::min(bytes.size(), header.bytes.size()), header.bytes.begin());
  std::vector<Slot> slots;
  // Each region is divided into slots of c blocks, and a partial slot at its end is left out: with
  // start 10, end 15 and c = 2, slots begin at 10 and 12, since 14 + 2 passes 15.
  for (int c = 1; c <= storage::kMaxPageBlocks; ++c)
    for (std::uint32_t n = header.regionStart(c); n + c <= header.regionEnd(c); n += static_cast<std::uint32_t>(c))
      slots.push_back({storage::pageOffset(n), static_cast<std::size_t>(c) * storage::kBlockSize});
  // The walk goes by page size, so sorting is what makes "middle" and "last" mean places in the
  // file.
  std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.offset < b.offset; });
  return slots;
}

Slot middleSlot(const std::string& bytes) {
  std::vector<Slot> slots = slotsOf(bytes);
  return slots.empty() ? Slot{storage::kHeaderSize, storage::kBlockSize} : slots[slots.size() / 2];
}

std::string cutAt(const std::string& bytes, std::size_t at) { return bytes.substr(0, std::min(at, bytes.size())); }

std::string flipAt(std::string bytes, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < std::min(at + count, bytes.size()); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  return bytes;
}

std::string zeroAt(std::string bytes, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < std::min(at + count, bytes.size()); ++i) bytes[i] = 0;
  return bytes;
}

}  // namespace

const std::vector<FileDamage>& PageDamages() {
  static const std::vector<FileDamage> damages = {
      {"cut inside the first page", [](const std::string& b) { return cutAt(b, storage::kHeaderSize + 100); }},
      {"cut in the middle of the pages", [](const std::string& b) { return cutAt(b, middleSlot(b).offset + 40); }},
      {"cut inside the last page", [](const std::string& b) { return cutAt(b, slotsOf(b).back().offset + 40); }},
      {"bytes flipped at a page's start",
       [](const std::string& b) { return flipAt(b, middleSlot(b).offset, 16); }},
      {"a page zeroed", [](const std::string& b) { return zeroAt(b, middleSlot(b).offset, middleSlot(b).length); }},
  };
  return damages;
}

std::string RandomDamage(const std::string& bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t past = storage::kHeaderSize;
  // Also keeps the range below valid, which needs at least one byte after the header.
  if (bytes.size() <= past) return bytes;
  std::uniform_int_distribution<std::size_t> at(past, bytes.size() - 1);
  switch (random() % 3) {
    case 0: return cutAt(bytes, at(random));
    // Flips 1 to 16 bytes, fewer if the file ends first.
    case 1: return flipAt(bytes, at(random), 1 + random() % 16);
    // The mask rounds the position down to the start of a block, which relies on the block size
    // being a power of two.
    default: return zeroAt(bytes, at(random) & ~std::size_t{storage::kBlockSize - 1}, storage::kBlockSize);
  }
}

}  // namespace quillet::testing
