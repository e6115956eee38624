// Walking an open card file in record order, and the text of a failed
// table operation, for the import and the export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillet::tables {
struct TableDeclaration;
}

namespace quillet::interchange {

// Calls `visit` with each record's number after reading it into the
// declaration's record buffer, the header record first with
// `header` true. False, with `error` set, when a read fails.
bool scanCardFile(tables::TableDeclaration& cardFile,
                  const std::function<void(std::uint32_t record, bool header)>& visit,
                  std::string& error);

// "<what>: <posted error text> (<code>)" for the operation that just failed.
std::string postedFailure(std::string_view what);

}  // namespace quillet::interchange
