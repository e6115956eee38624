/*
 * Copies record images between the application's buffer and storage. Both directions share one
 * walk over the text fields and differ only in the translation handed to it, which runs only for a
 * table with the OEM attribute.
 */
#include "tables/record_image.h"

#include "tables/oem.h"
#include "tables/table_description.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

template <typename Translate>
void translateTexts(const TableDescription& d, std::span<uint8_t> image, Translate translate) {
  for (const FieldInfo& f : d.fields) {
    if (!isTextType(f.type) || f.overlay) continue;
    size_t skip = f.type == kTypePString ? 1 : 0;
    // A field with no text bytes, or one ending beyond the image, is left out whole: offset 10 and
    // size 8 end at 18, too far for 16 bytes.
    if (f.size <= skip || f.offset + size_t{f.size} > image.size()) continue;
    translate(image.data() + f.offset + skip, f.size - skip);
  }
}

}  // namespace

void recordToOem(const TableDescription& d, std::span<uint8_t> image) {
  translateTexts(d, image, [](uint8_t* p, size_t n) { ansiToOem(p, n); });
}

void recordFromOem(const TableDescription& d, std::span<uint8_t> image) {
  translateTexts(d, image, [](uint8_t* p, size_t n) { oemToAnsi(p, n); });
}

Bytes storedImage(const TableState& state, std::span<const uint8_t> buffer) {
  // The translation works on this copy, so the application's buffer stays in the ANSI set.
  Bytes image(buffer.data(), buffer.data() + state.description.recordLength);
  if (state.oem()) recordToOem(state.description, image);
  return image;
}

Bytes loadedImage(const TableState& state, const Bytes& data) {
  Bytes image = data;
  // The length is set before the translation, so short stored data still offers each field within
  // the record length.
  image.resize(state.description.recordLength, 0);
  if (state.oem()) recordFromOem(state.description, image);
  return image;
}

std::span<uint8_t> recordBuffer(TableState& state) {
  auto& buffer = state.declaration->recordBuffer;
  return {reinterpret_cast<uint8_t*>(buffer.data()), state.description.recordLength};
}

}  // namespace quillet::tables
