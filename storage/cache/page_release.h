// Letting go of what a cached page holds: its decoded records (kept as the
// image) or the whole page, with its places on the hash and the rings.
#pragma once

namespace quillet::storage {

struct PageBuffer;

// Replaces the records of a modified leaf by its image until it is needed
// again (getPage decodes it); its cursors are detached.
void keepEncoded(PageBuffer& page);
// Detaches cursors, frees tree and image, unlinks from hash and ring; the
// caller deletes the buffer.
void dropPage(PageBuffer& page);

}  // namespace quillet::storage
