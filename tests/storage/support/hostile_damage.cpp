#include "tests/storage/support/hostile_damage.h"

#include <algorithm>
#include <cstdio>

#include "storage/endian.h"
#include "storage/format.h"
#include "storage/page/page_format.h"

namespace quillet::storage::testing {

namespace pf = page_format;

namespace {

struct Field {
  std::string name;
  std::size_t offset;
  std::size_t width;  // 1, 2 or 4 bytes, little-endian
};

// Writes the low bytes of v, lowest first, and drops the rest: 0x1234 at width 2 gives 34 12, and
// 0x80000000 at width 2 gives 00 00.
Patch value(std::size_t offset, std::size_t width, std::uint32_t v) {
  Patch p{offset, std::vector<std::uint8_t>(width)};
  for (std::size_t i = 0; i < width; ++i) p.bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return p;
}

std::uint32_t current(const FileHeader& h, const Field& f) {
  const std::uint8_t* p = h.data() + f.offset;
  return f.width == 4 ? loadLe32(p) : f.width == 2 ? loadLe16(p) : *p;
}

std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

// One damage per value of the field, named "<what> = <value>".
void setField(std::vector<Damage>& out, const std::string& what, std::size_t offset, std::size_t width,
              const std::vector<std::uint32_t>& values) {
  for (const std::uint32_t v : values) out.push_back(Damage{what + " = " + hex(v), {value(offset, width, v)}, {}});
}

// Unsigned arithmetic wraps, so a current value of 0 yields 0xFFFFFFFF for cur - 1. In a 2-byte
// field only the low half is stored, though the damage's name shows the full value.
std::vector<std::uint32_t> edges(std::uint32_t cur) {
  return {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, cur + 1, cur - 1};
}

// Pages worth aiming at: the root, another index page, a leaf, a page of
// several blocks, a coded page and the last page.
std::vector<const PageSlot*> chosenPages(const FileLayout& layout) {
  // The pointers lead into layout.pages, so the layout must outlive them and stay unchanged. A
  // kind of page the file lacks is left out.
  std::vector<const PageSlot*> chosen;
  auto add = [&](auto pick) {
    const auto it = std::find_if(layout.pages.begin(), layout.pages.end(), pick);
    if (it != layout.pages.end() && std::find(chosen.begin(), chosen.end(), &*it) == chosen.end())
      chosen.push_back(&*it);
  };
  const std::int32_t root = layout.header.rootPage();
  add([&](const PageSlot& p) { return p.number == root; });
  add([&](const PageSlot& p) { return p.level != 0 && p.number != root; });
  add([](const PageSlot& p) { return p.level == 0; });
  add([](const PageSlot& p) { return p.length > kBlockSize; });
  add([](const PageSlot& p) { return p.coded(); });
  if (!layout.pages.empty()) chosen.push_back(&layout.pages.back());
  return chosen;
}

std::string pageName(const PageSlot& p) { return "page " + std::to_string(p.number) + " "; }

void pageHeaderDamages(std::vector<Damage>& out, const PageSlot& p) {
  const std::string name = pageName(p);
  const auto len = static_cast<std::uint32_t>(p.length);
  const std::uint32_t home = static_cast<std::uint32_t>(p.offset);
  setField(out, name + "home", p.offset + pf::kHomeAddressOffset, 4, {0, home + kBlockSize, 0xFFFFFFFF});
  // Sizes just off the true one sit beside the extremes. For a size of 0 the minus one wraps, and
  // two bytes of it are stored as 0xFFFF.
  setField(out, name + "stored size", p.offset + pf::kStoredSizeOffset, 2,
           {0, 12, p.storedSize - 1u, p.storedSize + 1u, len + 1, 0xFFFF});
  setField(out, name + "plain size", p.offset + pf::kPlainSizeOffset, 2,
           {0, p.plainSize - 1u, p.plainSize + 1u, p.storedSize - 1u, 0xFFFF});
  setField(out, name + "estimate", p.offset + pf::kSizeEstimateOffset, 2, {0, 15095, 0xFFFF});
  setField(out, name + "count", p.offset + pf::kRecordCountOffset, 2, {0, p.count - 1u, p.count + 1u, 0xFFFF});
  setField(out, name + "level", p.offset + pf::kLevelOffset, 1, {0, p.level + 1u, p.level - 1u, 0xFF});
}

void frameDamages(std::vector<Damage>& out, const PageSlot& p) {
  const std::string name = pageName(p);
  const std::size_t h = p.areaOffset();
  // A coded page's area holds a coded byte stream, so it gets patterns that upset decoding; the
  // flag and length fields patched further down lie at these offsets only in a plain page.
  if (p.coded()) {
    out.push_back(Damage{name + "coded: endless number", {Patch{h, std::vector<std::uint8_t>(8, 0xFF)}}, {}});
    setField(out, name + "coded: first literal", h, 1, {0x7F, 0x00});
    out.push_back(Damage{name + "coded: repeat before any byte", {Patch{h, {0x00, 0xFF, 0x7F}}}, {}});
    return;
  }
  setField(out, name + "first flag", h, 1, {0x00, 0xFF, 0x80, 0x40});
  setField(out, name + "first total length", h + 1, 2, {0, 15093, 15094, 0xFFFF});
  setField(out, name + "first key length", h + 3, 2, {0xFFFF, 15093});
}

void childDamages(std::vector<Damage>& out, const FileLayout& layout, const PageSlot& p) {
  if (p.level == 0 || p.count == 0) return;
  std::vector<std::uint32_t> values = {static_cast<std::uint32_t>(p.number),
                                       static_cast<std::uint32_t>(layout.header.rootPage()),
                                       0xFFFFFFFF, 0xFFFFFFFE, 0x7FFFFFFF, kMaxDataBlocks, kMaxDataBlocks - 1};
  // A page two levels down, one on the same level, the inside of a page of
  // several blocks.
  auto add = [&](auto pick, std::uint32_t plus) {
    const auto it = std::find_if(layout.pages.begin(), layout.pages.end(), pick);
    if (it != layout.pages.end()) values.push_back(static_cast<std::uint32_t>(it->number) + plus);
  };
  add([&](const PageSlot& o) { return o.level + 2 == p.level; }, 0);
  add([&](const PageSlot& o) { return o.level == p.level && o.number != p.number; }, 0);
  add([&](const PageSlot& o) { return o.length > kBlockSize; }, 1);
  values.push_back(layout.header.regionEnd(kMaxPageBlocks));  // just past the data
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  for (const std::size_t i : {std::size_t{0}, std::size_t{p.count - 1u}}) {
    const std::size_t at = p.offset + pf::kPageHeaderSize + pf::kChildNumberSize * i;
    setField(out, pageName(p) + "child " + std::to_string(i), at, 4, values);
  }
}

}  // namespace

std::size_t PageSlot::areaOffset() const {
  return offset + pf::kPageHeaderSize + (level != 0 ? pf::kChildNumberSize * count : 0);
}

// Patches go in list order, so a later one wins where two overlap, and the cut comes last. The
// file never grows: patch bytes past the end are skipped, and a cut at or beyond the current
// length does nothing.
void Damage::applyTo(std::string& bytes) const {
  for (const Patch& p : patches)
    for (std::size_t i = 0; i < p.bytes.size() && p.offset + i < bytes.size(); ++i)
      bytes[p.offset + i] = static_cast<char>(p.bytes[i]);
  if (cut && *cut < bytes.size()) bytes.resize(*cut);
}

FileLayout layoutOf(const std::string& bytes) {
  FileLayout layout;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // A file too short for a header gives an empty layout with height 0.
  if (bytes.size() < kHeaderSize) return layout;
  std::copy_n(data, kHeaderSize, layout.header.bytes.begin());
  const FileHeader& h = layout.header;
  for (int k = 1; k <= kMaxPageBlocks; ++k) {
    // Pages of class k lie k blocks apart: with k = 3, start 10 and end 16, the slots are 10 and
    // 13.
    for (std::uint32_t n = h.regionStart(k); n < h.regionEnd(k); n += static_cast<std::uint32_t>(k)) {
      PageSlot p;
      p.number = static_cast<std::int32_t>(n);
      p.offset = pageOffset(n);
      p.length = static_cast<std::size_t>(k) * kBlockSize;
      // Only slots wholly inside the file are listed, which also keeps the header reads below
      // within the buffer.
      if (p.offset + p.length > bytes.size()) continue;
      p.storedSize = loadLe16(data + p.offset + pf::kStoredSizeOffset);
      p.plainSize = loadLe16(data + p.offset + pf::kPlainSizeOffset);
      p.count = loadLe16(data + p.offset + pf::kRecordCountOffset);
      p.level = data[p.offset + pf::kLevelOffset];
      // Leaves are level 0, so a root that is itself a leaf gives height 1.
      if (p.number == h.rootPage()) layout.height = p.level + 1u;
      layout.pages.push_back(p);
    }
  }
  // Each entry must have its first block in the file, which covers the fields read here. The next
  // entry starts after the stored size passed through roundToBlock.
  for (std::size_t pos = h.logStart(); pos + kBlockSize <= bytes.size() && pos < h.logEnd();) {
    LogEntry e{pos, loadLe32(data + pos), loadLe16(data + pos + pf::kStoredSizeOffset)};
    layout.log.push_back(e);
    // A size of 0 gives no way to reach a next entry, so the walk ends, with this entry already
    // listed.
    if (e.storedSize == 0) break;
    pos += roundToBlock(e.storedSize);
  }
  return layout;
}

std::vector<Damage> headerDamages(const FileLayout& layout) {
  const FileHeader& h = layout.header;
  std::vector<Field> fields = {{"size", kHdrSize, 2},
                               {"log start", kHdrLogStart, 4},
                               {"log end", kHdrLogEnd, 4},
                               {"signature", kHdrSignature, 4},
                               {"reserved", kHdrReserved, 2},
                               {"id counter", kHdrIdCounter, 4},
                               {"change counter", kHdrChangeCounter, 4},
                               {"root page", kHdrRootPage, 4}};
  int top = kMaxPageBlocks;
  while (top > 1 && h.regionStart(top) == h.regionEnd(top)) --top;
  // top is the highest region that is not empty, or 1, so the table is hit at its low end, at the
  // last region in use and at its very end.
  for (const int k : {0, 1, 2, 3, top, kMaxPageBlocks}) {
    const std::string n = "[" + std::to_string(k) + "]";
    fields.push_back({"start" + n, kHdrRegionStarts + 4u * static_cast<unsigned>(k), 4});
    fields.push_back({"end" + n, kHdrRegionEnds + 4u * static_cast<unsigned>(k), 4});
  }
  std::vector<Damage> out;
  for (const Field& f : fields) {
    std::vector<std::uint32_t> values = edges(current(h, f));
    // Chosen by offset and not by name, so a field added at or past kHdrRootPage gets these values
    // too.
    if (f.offset >= kHdrRootPage) {  // page numbers
      values.insert(values.end(), {kMaxDataBlocks, kMaxDataBlocks + 1, current(h, f) + 2});
    } else if (f.offset == kHdrLogStart || f.offset == kHdrLogEnd) {
      // One block either side of the end of the data, and 511, which is no multiple of the block
      // size.
      values.insert(values.end(), {dataEnd(h) + kBlockSize, dataEnd(h) - kBlockSize, 511});
    }
    setField(out, f.name, f.offset, f.width, values);
  }
  // Both log bounds at once, so that they agree with each other.
  for (const std::uint32_t v : {0u, 511u, 512u, 0x7FFFFF00u, 0xFFFFFF00u})
    out.push_back(Damage{"log start = log end = " + hex(v),
                         {value(kHdrLogStart, 4, v), value(kHdrLogEnd, 4, v)}, {}});
  // Regions 2..59 all moved to the end of the data area: a table that
  // keeps every invariant but puts pages far beyond the file.
  Damage far{"regions 2..59 at the lock area", {}, {}};
  // Regions 2 to 58 start and end at kMaxDataBlocks - 59 and are empty. Region 59 starts there too
  // and ends at kMaxDataBlocks, which leaves room for exactly one page of 59 blocks.
  for (int k = 2; k <= kMaxPageBlocks; ++k) {
    far.patches.push_back(value(kHdrRegionStarts + 4u * static_cast<unsigned>(k), 4, kMaxDataBlocks - 59));
    far.patches.push_back(value(kHdrRegionEnds + 4u * static_cast<unsigned>(k), 4,
                                kMaxDataBlocks - 59 + (k == 59 ? 59u : 0u)));
  }
  out.push_back(far);
  return out;
}

std::vector<Damage> pageDamages(const FileLayout& layout) {
  std::vector<Damage> out;
  for (const PageSlot* p : chosenPages(layout)) {
    pageHeaderDamages(out, *p);
    frameDamages(out, *p);
    childDamages(out, layout, *p);
  }
  return out;
}

std::vector<Damage> truncations(const FileLayout& layout, std::size_t fileSize) {
  std::vector<std::size_t> sizes = {0, 1, 300, 511, 512, 513, 767, 768, fileSize - 1};
  // A cut at the offset removes the page whole; a cut at offset + length - 1 takes only its last
  // byte.
  for (const PageSlot* p : chosenPages(layout)) sizes.insert(sizes.end(), {p->offset, p->offset + p->length - 1});
  // The file ends right before the entry, or one byte into it.
  for (const LogEntry& e : layout.log) sizes.insert(sizes.end(), {e.offset, e.offset + 1});
  // Pages and log entries can share sizes with the fixed list, so duplicates are dropped to test
  // each length once.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<Damage> out;
  for (const std::size_t n : sizes) out.push_back(Damage{"cut to " + std::to_string(n), {}, n});
  return out;
}

std::vector<Damage> logDamages(const FileLayout& layout) {
  const FileHeader& h = layout.header;
  const std::uint32_t start = h.logStart();
  const std::uint32_t end = h.logEnd();
  std::vector<Damage> out;
  // Mixes bounds that are off a block boundary, such as 511 and 513, with ones that make the log
  // empty (start = end) or put its start past its end.
  setField(out, "log start", kHdrLogStart, 4, {0, 1, 511, 512, 513, end - kBlockSize, end, end + kBlockSize});
  setField(out, "log end", kHdrLogEnd, 4,
           {start + kBlockSize, start + 511, end - kBlockSize, end + kBlockSize, 2 * end, 0x80000000, 0xFFFFFFFF});
  for (std::size_t i = 0; i < layout.log.size(); ++i) {
    const LogEntry& e = layout.log[i];
    const std::string name = "log entry " + std::to_string(i) + (e.home == 0 ? " (header) " : " ");
    setField(out, name + "home", e.offset, 4,
             {0, 1, 512, e.home + 1, e.home + kBlockSize, static_cast<std::uint32_t>(e.offset), 0x7FFFFF00,
              0x80000000, 0xFFFFFF00});
    setField(out, name + "size", e.offset + pf::kStoredSizeOffset, 2, {0, 256, 511, 513, 15104, 15105, 0xFFFF});
    // A home of 0 marks a logged copy of the header, so header field offsets count from the start
    // of the entry; in a logged page they would hit unrelated bytes.
    if (e.home != 0) continue;
    // The logged header's own fields.
    setField(out, name + "end[1]", e.offset + kHdrRegionEnds + 4, 4, {0xFFFFFFFF, 0});
    setField(out, name + "root page", e.offset + kHdrRootPage, 4, {0x7FFFFFFE, 0xFFFFFFFE});
    setField(out, name + "log bounds", e.offset + kHdrLogStart, 4, {0, 0xFFFFFFFF});
    setField(out, name + "change counter", e.offset + kHdrChangeCounter, 4, {0, 0xFFFFFFFF});
    setField(out, name + "signature", e.offset + kHdrSignature, 4, {0});
  }
  return out;
}

// Makes one to four changes and names each, so a failing case can be read from its name. The
// generator is the only source of chance: the same state, layout and file size give the same
// damage.
Damage randomDamage(const FileLayout& layout, std::size_t fileSize, std::mt19937& random) {
  Damage d{"random:", {}, {}};
  // Answers 0 for an empty range, which avoids a division by zero.
  auto below = [&](std::size_t n) { return n == 0 ? 0 : random() % n; };
  const int changes = 1 + static_cast<int>(below(4));
  for (int i = 0; i < changes; ++i) {
    // Read as a percentage: 55 near a page or log entry start, 20 in a page header field, 15
    // anywhere, 7 in the file header, 3 a cut. Without pages the first two fall through, so 90
    // land anywhere.
    const std::size_t kind = below(100);
    std::size_t at = 0;
    std::uint32_t v = random();
    std::size_t width = 1;
    if (kind < 55 && !layout.pages.empty()) {  // a byte near the start of a page or log entry
      const std::size_t slots = layout.pages.size() + layout.log.size();
      const std::size_t s = below(slots);
      // Pages and log entries share one index: with 10 pages and 2 entries, 11 means log[1].
      at = s < layout.pages.size() ? layout.pages[s].offset : layout.log[s - layout.pages.size()].offset;
      at += below(48);
    } else if (kind < 75 && !layout.pages.empty()) {  // a page header field at an edge value
      const PageSlot& p = layout.pages[below(layout.pages.size())];
      // One of the 2-byte fields at 4, 6, 8 or 10 from the page start.
      at = p.offset + 4 + 2 * below(4);
      width = 2;
      const std::uint32_t picks[] = {0, 1, 13, 0xFFFF, static_cast<std::uint32_t>(p.length), v};
      v = picks[below(6)];
    } else if (kind < 90) {
      at = below(fileSize);
    } else if (kind < 97) {
      at = below(kHdrRegionEnds + 4 * kRegionCount);
    } else {
      // A later cut replaces an earlier one, though the name keeps both. Patches from other rounds
      // remain and are applied before the cut.
      d.cut = below(fileSize);
      d.name += " cut to " + std::to_string(*d.cut);
      continue;
    }
    // At width 1 only the low byte of v is stored, hence the mask in the name.
    d.patches.push_back(value(at, width, v));
    d.name += " @" + std::to_string(at) + "=" + hex(width == 1 ? v & 0xFF : v);
  }
  return d;
}

}  // namespace quillet::storage::testing
