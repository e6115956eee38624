#include "tables/index_key.h"

#include <algorithm>

#include "tables/char_settings.h"
#include "tables/oem.h"
#include "tables/table_description.h"
#include "tables/table_format.h"

namespace quillet::tables {

namespace {

// Texts: the copy ends at the text's end and is padded with zeros.
void copyText(const FieldInfo& field, const uint8_t* p, Bytes& out) {
  size_t n = field.size;
  if (field.type == kTypeCString) {
    n = std::find(p, p + field.size, uint8_t{0}) - p;
  } else if (field.type == kTypePString) {
    // The length byte is capped at the room behind it and is not copied: with size 6 and length
    // byte 9, five characters and one zero result.
    n = field.size == 0 ? 0 : std::min<size_t>(p[0], field.size - 1);
    p += 1;
  }
  out.assign(p, p + n);
  out.resize(field.size, 0);
}

// Case is folded before the collation lookup. The zero padding is mapped as well, so it takes part
// in the order like a character.
void collate(Bytes& text, bool noCase, bool oem) {
  const CharSettings& cs = charSettings();
  for (uint8_t& c : text) {
    if (noCase) c = cs.toLower(c);
    c = oem ? cs.oemCollation[ansiToOem(c)] : cs.ansiCollation[c];
  }
}

}  // namespace

Bytes componentBytes(const FieldInfo& field, std::span<const uint8_t> record, bool noCase,
                     bool descending, bool oem) {
  const uint8_t* p = record.data() + field.offset;
  Bytes out;
  bool invert = false;
  switch (field.type) {
    case kTypeShort:
    case kTypeLong:
      out.assign(std::make_reverse_iterator(p + field.size), std::make_reverse_iterator(p));
      // Flipping the sign bit puts negative numbers first: as a short, -1 becomes 7F FF and 1
      // becomes 80 01.
      if (!out.empty()) out[0] ^= 0x80;
      break;
    case kTypeUShort:
    case kTypeULong:
      out.assign(std::make_reverse_iterator(p + field.size), std::make_reverse_iterator(p));
      break;
    case kTypeFloat:
    case kTypeDouble:
      out.assign(std::make_reverse_iterator(p + field.size), std::make_reverse_iterator(p));
      // Negative floats are inverted whole, so larger magnitudes sort lower; the others only get
      // the top bit. As floats, -1 becomes 40 7F FF FF and 1 becomes BF 80 00 00.
      if (!out.empty()) {
        if (out[0] & 0x80)
          invert = true;
        else
          out[0] |= 0x80;
      }
      break;
    case kTypeDecimal:
      out.assign(p, p + field.size);
      if (!out.empty()) {
        // A non-zero high nibble means negative: the byte 05 becomes 85, while 15 becomes 7A.
        if (out[0] & 0xF0) {
          out[0] &= 0x0F;
          invert = true;
        }
        out[0] ^= 0x80;
      }
      break;
    case kTypeString:
    case kTypeCString:
    case kTypePString:
      copyText(field, p, out);
      collate(out, noCase, oem);
      break;
    default:
      out.assign(p, p + field.size);
      break;
  }
  // The two inversions cancel out, so a negative float in a descending component keeps its bytes.
  if (invert != descending)
    for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
  return out;
}

Bytes keyValue(const TableDescription& d, const KeyInfo& key, std::span<const uint8_t> record,
               bool oem) {
  Bytes value;
  bool noCase = key.flags & kKeyNoCase;
  // Each component has its field's fixed size, so the parts line up without separators and earlier
  // ones weigh more.
  for (const KeyComponent& c : key.components)
    value += componentBytes(d.fields[c.field], record, noCase, c.descending, oem);
  return value;
}

// One non-empty component is enough to make the key non-empty.
bool keyIsEmpty(const TableDescription& d, const KeyInfo& key, std::span<const uint8_t> record) {
  for (const KeyComponent& c : key.components) {
    const FieldInfo& f = d.fields[c.field];
    const uint8_t* p = record.data() + f.offset;
    const uint8_t* end = p + f.size;
    switch (f.type) {
      case kTypeString:
      case kTypeGroup:
        if (std::any_of(p, end, [](uint8_t b) { return b != ' '; })) return false;
        break;
      case kTypeCString:
      case kTypePString:
        if (f.size > 0 && p[0] != 0) return false;
        break;
      default:
        if (std::any_of(p, end, [](uint8_t b) { return b != 0; })) return false;
        break;
    }
  }
  return true;
}

std::optional<IndexRecord> buildIndexRecord(const TableDescription& d, const KeyInfo& key,
                                            const TableNumber& t, std::span<const uint8_t> record,
                                            uint32_t recordNumber, bool oem) {
  if ((key.flags & kKeyOmitEmpty) && keyIsEmpty(d, key, record)) return std::nullopt;
  IndexRecord r;
  r.key = kindPrefix(t, static_cast<uint8_t>(key.number));
  r.key += keyValue(d, key, record, oem);
  if (key.flags & kKeyDuplicates)
    base::appendBe32(r.key, recordNumber);
  else
    base::appendBe32(r.data, recordNumber);
  return r;
}

std::optional<uint32_t> indexRecordNumber(const KeyInfo& key, const Bytes& indexKey,
                                          const Bytes& data) {
  if (key.flags & kKeyDuplicates) {
    if (indexKey.size() < kTableNumberSize + 1 + kRecordNumberSize) return std::nullopt;
    return base::loadBe32(indexKey.data() + indexKey.size() - kRecordNumberSize);
  }
  if (data.size() != kRecordNumberSize) return std::nullopt;
  return base::loadBe32(data.data());
}

}  // namespace quillet::tables
