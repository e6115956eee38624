/*
 * Holds the one application state, built on the first App() call and replaced whole by
 * ResetAppState, which leaves references from earlier App() calls dangling.
 */
#include "app/app_state.h"

#include <memory>

#include "app/field_text.h"
#include "base/fixed_text.h"

namespace quillet::app {
namespace {
std::unique_ptr<AppState> state;
}

AppState::AppState() {
  cards::ClearRecord(QLT);
  cards::ClearRecord(CHG);
  cards::ClearRecord(ShownCopy);
  // These arrays have no initializer in the class, so without this they would hold garbage.
  for (std::span<char> text : {std::span<char>(CardFileName), std::span<char>(ChangeFileName),
                               std::span<char>(AddressBookName), std::span<char>(CurrentCategory),
                               std::span<char>(CurrentText), std::span<char>(FindText)})
    base::blankFixed(text);
}

bool ShowingAllCards(const AppState& s) { return clipped(s.CurrentCategory) == "ALL"; }

AppState& App() {
  if (!state) state = std::make_unique<AppState>();
  return *state;
}

void ResetAppState() { state = std::make_unique<AppState>(); }

}  // namespace quillet::app
