#include "app/find_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_list.h"
#include "app/card_records.h"
#include "app/field_text.h"
#include "app/find.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "locale/case_fold.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;
namespace event = runtime::event;

namespace {

constexpr std::string_view kFindTitle = "Find Matching Card Entries";
constexpr std::size_t kCaptionLength = sizeof(CategoryEntry::Name);  // a tab caption: 21 bytes

// A text field of the card holds the text: a name, the company, the
// phones, the category, the contents, or a list text.
bool cardHolds(const cards::CardRecord& r, const FieldSearch& search) {
  // The text never ends in a blank, so the fields' padding can go unsearched.
  for (std::string_view field : {view(r.NAMEKEY), view(r.COMPANYKEY), view(r.LASTNAME), view(r.FIRSTNAME),
                                 view(r.COMPANY), view(r.PHONES), view(r.CATEGORY), view(r.CONTENTS)})
    if (search.in(base::clip(field))) return true;
  return false;
}

// `text` cut to at most `bytes` bytes, whole characters kept.
std::string_view cutToCharacters(std::string_view text, std::size_t bytes) {
  return text.substr(0, locale::characterPrefixLength(text, bytes));
}

// The find dialog, opened with the previous find's values. Cancel, or
// closing the dialog, leaves the text blank. False when it cannot open.
bool FindDialog() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kFindDialog,
                     {runtime::Binding::text(s.FindText), runtime::Binding::byte(&s.IgnoreCase)}))
    return false;
  // The last text comes selected: typing replaces it, End keeps it.
  if (const std::size_t typed = clipped(s.FindText).size(); typed > 0)
    rt.select(runtime::find_dialog::FindWhatEntry, 1, static_cast<std::int32_t>(typed));
  runtime::LoopEvent e;
  while (rt.eventLoopPass(e)) {
    bool ok = e.event == event::Accepted && e.control == runtime::find_dialog::FindOkButton;
    bool cancel = (e.event == event::Accepted && e.control == runtime::find_dialog::FindCancelButton) ||
                  e.event == event::CloseWindow;
    if (cancel) base::blankFixed(s.FindText);
    if (ok || cancel) rt.endLoop();
  }
  rt.closeWindow();
  return true;
}

// Lists every live, listed card whose whole record holds the text: once,
// under its name key or else its company key, in text order.
void findMatchingCards(AppState& s) {
  const std::string text = SearchText();
  const FieldSearch search(text, s.IgnoreCase == 1);
  s.ShownList.clearBuffer();
  base::blankFixed(s.ShownList.buffer().Text);
  s.ShownList.free();
  CardFileCall(tables::kSetRecordOrder);
  CardFileCall(tables::kNextRecord);  // the header record
  while (LastError().code == 0) {
    CardFileCall(tables::kNextRecord);
    if (LastError().code != 0) break;  // the end, or a read error: what was found stays
    const cards::CardRecord& r = s.QLT;
    if (r.DELETED != 0 || (isBlank(view(r.NAMEKEY)) && isBlank(view(r.COMPANYKEY)))) continue;
    if (!cardHolds(r, search)) continue;
    ShownEntry& e = s.ShownList.buffer();
    e.Position = CurrentRecordPosition();
    base::assignFixed(e.Text, view(r.NAMEKEY));
    e.Kind = 1;
    if (isBlank(view(e.Text))) {
      base::assignFixed(e.Text, view(r.COMPANYKEY));
      e.Kind = 2;
    }
    s.ShownList.add();
  }
  // Appended in record order, then sorted stably: the order of inserting
  // each in ascending order, without moving entries n^2 times.
  s.ShownList.sortStableByKey(&ShownEntry::Text, ListTextKeyOf<kListTextSize>);
}

void reportNoMatch(AppState& s) {
  runtime::WindowRuntime& rt = Runtime();
  rt.messageBox("No Matching Cards Were Found", kFindTitle, runtime::MessageIcon::None, runtime::ButtonOk);
  // The scan emptied ShownList: a category tab gets its cards back, so that
  // it is not taken for a category without cards and dropped.
  if (!ShowingAllCards(s) && !ShowingFindResults()) {
    FillShownList();
    rt.refresh(control::CardListBox);
  }
  if (s.FindTab != 0) {
    DestroyFindTab();
    rt.postEvent(event::NewSelection, control::TabSheet);
  }
  // The scan moved the buffer and the current record: both hold the shown
  // card again, as stored.
  if (!ReadCardAt(s.CurrentPosition)) s.QLT = s.ShownCopy;
  Runtime().refresh(runtime::kAllControls);
}

// The result tab, after the category tabs. A tab of an earlier find goes
// first, so there is never a second tab of the same number.
void showResultTab(AppState& s) {
  runtime::WindowRuntime& rt = Runtime();
  const std::string shown(base::clip(cutToCharacters("Has \"" + SearchText() + "\"", kCaptionLength)));
  DestroyFindTab();
  s.FindTab = static_cast<std::int16_t>(s.CategoryList.count() + 23);
  rt.createTab(s.FindTab, control::TabSheet);
  rt.setCaption(s.FindTab, shown);
  rt.show(s.FindTab);
  rt.select(s.FindTab);
  s.FindTabShown = true;
  s.CurrentTab = s.FindTab;
  base::assignFixed(s.CurrentCategory, shown);
  rt.setListSource(control::CardListBox, &s.ShownList);
  s.CurrentList = ListChoice::ShownList;
  rt.refresh(control::CardListBox);
  rt.select(control::CardListBox, 1);
  ShowSelectedCard();
}

}  // namespace

void FindCommand() {
  AppState& s = App();
  if (!FindDialog() || isBlank(view(s.FindText)) || !AskToSaveChanges()) return;
  // Ignoring case, the text is kept and shown upper-cased by Unicode rules.
  if (s.IgnoreCase == 1)
    base::assignFixed(s.FindText, cutToCharacters(locale::upperCase(SearchText()), sizeof s.FindText));
  findMatchingCards(s);
  if (s.ShownList.count() == 0)
    reportNoMatch(s);
  else
    showResultTab(s);
}

}  // namespace quillet::app
