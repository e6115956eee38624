#include "tables/record_image.h"

#include <algorithm>

#include "tables/oem.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"
#include "tables/table_state.h"

namespace quillet::tables {

namespace {

// Translates the text fields of `image` (each byte once: overlaying fields
// are left to the field they lie over).
void translateTexts(const TableState& state, Bytes& image, bool toOem) {
  for (const FieldInfo& f : state.description.fields) {
    if (!isTextType(f.type) || f.overlay) continue;
    size_t end = std::min<size_t>(size_t{f.offset} + f.size, image.size());
    if (f.offset >= end) continue;
    if (toOem)
      ansiToOem(image.data() + f.offset, end - f.offset);
    else
      oemToAnsi(image.data() + f.offset, end - f.offset);
  }
}

}  // namespace

Bytes storedImage(const TableState& state, std::span<const uint8_t> buffer) {
  Bytes image(buffer.begin(), buffer.begin() + state.description.recordLength);
  if (state.oem()) translateTexts(state, image, true);
  return image;
}

Bytes loadedImage(const TableState& state, const Bytes& data) {
  Bytes image = data;
  image.resize(state.description.recordLength, 0);
  if (state.oem()) translateTexts(state, image, false);
  return image;
}

std::span<uint8_t> recordBuffer(TableState& state) {
  auto& buffer = state.declaration->recordBuffer;
  return {reinterpret_cast<uint8_t*>(buffer.data()), state.description.recordLength};
}

}  // namespace quillet::tables
