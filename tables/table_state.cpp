#include "tables/table_state.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "tables/error_codes.h"
#include "tables/table_attachment.h"
#include "tables/table_declaration.h"
#include "tables/table_format.h"

namespace quillet::tables {

TableState::TableState() = default;
TableState::~TableState() = default;
TableState::TableState(TableState&&) noexcept = default;
TableState& TableState::operator=(TableState&&) noexcept = default;

bool TableState::oem() const { return attributes & kTableOem; }

uint16_t makeTableState(const TableDeclaration& declaration, TableState& out) {
  out = TableState{};
  // The application's buffer must hold a whole record, or every read and
  // key would run past it.
  if (declaration.recordBuffer.size() < declaration.recordLength) return kInvalidRecordDeclaration;
  if (uint16_t rc = buildDescription(declaration, out.description)) return rc;
  out.declaration = &declaration;
  out.owner = declaration.owner;
  out.options = declaration.options;
  out.attributes = declaration.attributes;
  // A zero byte ends the name: no file name can hold one, and a name cut
  // there by the system would no longer be the name this state reports.
  std::string name(declaration.nameVariable.begin(),
                   std::find(declaration.nameVariable.begin(), declaration.nameVariable.end(), '\0'));
  out.fileName = base::clip(name);
  return kOk;
}

}  // namespace quillet::tables
