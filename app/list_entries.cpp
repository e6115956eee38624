/*
 * Turns the fixed-length text field of a list entry into the line shown for it, cut by ui::clip.
 */
#include "app/list_entries.h"

#include "ui/fixed_text.h"

namespace quillet::app {
namespace {
template <std::size_t N>
std::string clipped(const char (&field)[N]) {
  // The array's own size bounds the view, so no terminating zero is needed.
  return std::string(ui::clip(std::string_view(field, N)));
}
}  // namespace

std::string CardEntryLine(const CardEntry& entry) { return clipped(entry.Text); }
std::string ShownEntryLine(const ShownEntry& entry) { return clipped(entry.Text); }
std::string CategoryEntryLine(const CategoryEntry& entry) { return clipped(entry.Name); }

}  // namespace quillet::app
