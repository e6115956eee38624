// The 512-byte file header, kept as its on-disk bytes so that it can be
// written, logged and compared exactly as stored.  Accessors decode fields
// little-endian (the id counter big-endian) at their fixed offsets.
#pragma once

#include <array>
#include <cstdint>

#include "storage/format.h"

namespace quillet::storage {

using IdBytes = std::array<std::uint8_t, kIdCounterWidth>;

class FileHeader {
 public:
  std::array<std::uint8_t, kHeaderSize> bytes{};

  // All zero but size = 512; a new file's header also gets the signature.
  void reset();

  std::uint16_t size() const;
  void setSize(std::uint16_t value);
  std::uint32_t logStart() const;
  void setLogStart(std::uint32_t value);
  std::uint32_t logEnd() const;
  void setLogEnd(std::uint32_t value);

  bool hasSignature() const;
  void setSignature();
  void clearSignature();

  IdBytes idCounter() const;
  void setIdCounter(const IdBytes& value);

  std::uint32_t changeCounter() const;
  void setChangeCounter(std::uint32_t value);
  std::int32_t rootPage() const;
  void setRootPage(std::int32_t value);

  // Region bounds in page numbers, k = 0..59.
  std::uint32_t regionStart(int k) const;
  void setRegionStart(int k, std::uint32_t value);
  std::uint32_t regionEnd(int k) const;
  void setRegionEnd(int k, std::uint32_t value);

  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }
};

// File offset just past the data: the end of the highest non-empty region.
std::uint32_t dataEnd(const FileHeader& header);
// Size class of page number n: 0 for a temporary number or a number that
// lies in no region, else the k whose region holds it.
int sizeClassOf(const FileHeader& header, std::int32_t n);

// File offset of page number n.
constexpr std::uint32_t pageOffset(std::uint32_t n) { return n * kBlockSize + kHeaderSize; }

// Structural checks of a header read from disk: size, signature, region
// table shape (ordered, packed, below the lock area), root page and log
// bounds.  A header that fails them is treated as invalid (36), so that no
// later arithmetic on its fields can leave the file.
bool headerIsSound(const FileHeader& header);

}  // namespace quillet::storage
