/*
 * Turns a described control into its runtime object by picking the maker that matches the
 * description's kind. The description and the host are passed on unchanged, and the caller owns
 * the result.
 */
#include "runtime/qt/control_kinds.h"

namespace quillet::runtime::qt {

std::unique_ptr<Control> createControl(const ui::ControlDescription& d, ControlHost& host) {
  using K = ui::ControlKind;
  switch (d.kind) {
    case K::Menu: return makeMenu(d, host);
    case K::Item: return makeMenuItem(d, host);
    case K::Separator: return makeSeparator(d, host);
    case K::Image: return makeImage(d, host);
    case K::Region: return makeRegion(d, host);
    case K::Sheet: return makeSheet(d, host);
    case K::Tab: return makeTab(d, host);
    case K::Option: return makeOption(d, host);
    case K::Radio: return makeRadio(d, host);
    case K::Button: return makeButton(d, host);
    case K::List: return makeListBox(d, host);
    case K::Panel: return makePanel(d, host);
    case K::Prompt:
    case K::String: return makeLabel(d, host);
    case K::Entry: return makeEntry(d, host);
    case K::Check: return makeCheck(d, host);
    case K::Combo: return makeCombo(d, host);
    case K::Text: return makeTextBox(d, host);
  }
  // Reached for a kind value that has no case above, so callers must check for null.
  return nullptr;
}

}  // namespace quillet::runtime::qt
