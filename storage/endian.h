// The storage's byte order is the one of base/byte_order.h.
#pragma once

#include "base/byte_order.h"

namespace quillet::storage {

using base::ByteReader;
using base::ByteWriter;
using base::loadBe16;
using base::loadBe32;
using base::loadLe16;
using base::loadLe32;
using base::storeBe16;
using base::storeBe32;
using base::storeLe16;
using base::storeLe32;

}  // namespace quillet::storage
