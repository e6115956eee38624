/*
 * Marks the last find's text in the shown card's form and looks after the result tab, working on
 * the shared application state. FindTab keeps its number after the tab is destroyed, so
 * FindTabShown alone tells whether the tab exists. The other functions rely on that flag before
 * they use the number.
 */
#include "app/find.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/field_text.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;

std::string SearchText() { return clipped(App().FindText); }

void MarkFindText() {
  AppState& s = App();
  const std::string text = SearchText();
  // An empty text would match at the start of a field and give a selection from 1 to 0.
  if (text.empty()) return;
  const FieldSearch search(text, s.IgnoreCase == 1);
  const cards::CardRecord& r = s.QLT;
  struct Field {
    std::string_view text;
    int control;
  };
  const Field fields[] = {{view(r.LASTNAME), control::LastNameEntry},
                          {view(r.FIRSTNAME), control::FirstNameEntry},
                          {view(r.COMPANY), control::CompanyEntry},
                          {view(r.CONTENTS), control::ContentsBox},
                          {view(r.PHONES), control::PhoneBox}};
  runtime::WindowRuntime& rt = Runtime();
  for (const Field& f : fields) {
    const std::optional<locale::ByteSpan> match = search.in(f.text);
    if (!match) continue;
    // Offsets count from 0, the selection from 1 with its last byte included: start 4, length 3
    // selects 5 to 7.
    auto first = static_cast<std::int32_t>(match->start) + 1;
    rt.select(f.control, first, first + static_cast<std::int32_t>(match->length) - 1);
  }
}

void DestroyFindTab() {
  AppState& s = App();
  // A repeated call must stop here, since a category tab may have the number by then.
  if (!s.FindTabShown) return;
  Runtime().destroy(s.FindTab);
  s.FindTabShown = false;
  // Its number may go to a category tab next; the selection is no longer it.
  if (s.CurrentTab == s.FindTab) s.CurrentTab = static_cast<std::int16_t>(control::AllTab);
}

bool ShowingFindResults() {
  const AppState& s = App();
  return s.FindTabShown && s.CurrentTab == s.FindTab;
}

}  // namespace quillet::app
