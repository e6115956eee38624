/*
 * Gives the display line of each kind of list entry: its fixed-size text without the trailing
 * blanks.
 */
#include "app/list_entries.h"

#include "app/field_text.h"

namespace quillet::app {

std::string CardEntryLine(const CardEntry& entry) { return clipped(entry.Text); }
std::string ShownEntryLine(const ShownEntry& entry) { return clipped(entry.Text); }
std::string CategoryEntryLine(const CategoryEntry& entry) { return clipped(entry.Name); }

}  // namespace quillet::app
