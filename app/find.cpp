#include "app/find.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_list.h"
#include "app/card_records.h"
#include "app/unsaved_changes.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"
#include "tables/char_settings.h"
#include "ui/fixed_text.h"

namespace quillet::app {

namespace control = runtime::control;
namespace event = runtime::event;

namespace {

constexpr std::string_view kFindTitle = "Find Matching Card Entries";
constexpr std::size_t kCaptionLength = sizeof(CategoryEntry::Name);  // a tab caption: 21 bytes

template <std::size_t N>
std::string_view view(const char (&field)[N]) {
  return std::string_view(field, N);
}

std::string searchText() { return std::string(ui::clip(view(App().FindText))); }

// The program's upper-case table as one array: a find upper-cases every
// byte of every card.
using UpperTable = std::array<char, 256>;
UpperTable upperTable() {
  const tables::CharSettings& settings = tables::charSettings();
  UpperTable upper;
  for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(settings.toUpper(static_cast<std::uint8_t>(c)));
  return upper;
}

void upperCase(std::span<char> bytes, const UpperTable& upper) {
  for (char& c : bytes) c = upper[static_cast<unsigned char>(c)];
}

// The table when case is ignored, else none.
std::optional<UpperTable> caseFolding(const AppState& s) {
  if (s.IgnoreCase != 1) return std::nullopt;
  return upperTable();
}

// CHG := the card record buffer, upper-cased when case is ignored.
void copyForSearch(AppState& s, const std::optional<UpperTable>& upper) {
  s.CHG = s.QLT;
  if (upper) upperCase(s.CHG.bytes(), *upper);
}

// The find dialog, opened with the previous find's values. Cancel, or
// closing the dialog, leaves the text blank. False when it cannot open.
bool FindDialog() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  if (!rt.openWindow(runtime::kWindowDescription, runtime::kFindDialog,
                     {runtime::Binding::text(s.FindText), runtime::Binding::byte(&s.IgnoreCase)}))
    return false;
  runtime::LoopEvent e;
  while (rt.eventLoopPass(e)) {
    bool ok = e.event == event::Accepted && e.control == runtime::find_dialog::FindOkButton;
    bool cancel = (e.event == event::Accepted && e.control == runtime::find_dialog::FindCancelButton) ||
                  e.event == event::CloseWindow;
    if (cancel) ui::blankFixed(s.FindText);
    if (ok || cancel) rt.endLoop();
  }
  rt.closeWindow();
  return true;
}

// Lists every live, listed card whose whole record holds the text: once,
// under its name key or else its company key, in text order.
void findMatchingCards(AppState& s) {
  const std::string text = searchText();
  const std::optional<UpperTable> upper = caseFolding(s);
  s.ShownList.clearBuffer();
  ui::blankFixed(s.ShownList.buffer().Text);
  s.ShownList.free();
  CardFileCall(tables::kSetRecordOrder);
  CardFileCall(tables::kNextRecord);  // the header record
  while (LastError().code == 0) {
    CardFileCall(tables::kNextRecord);
    if (LastError().code != 0) break;  // the end, or a read error: what was found stays
    const cards::CardRecord& r = s.QLT;
    if (r.DELETED != 0 || (ui::isBlank(view(r.NAMEKEY)) && ui::isBlank(view(r.COMPANYKEY)))) continue;
    copyForSearch(s, upper);
    std::string_view record(s.CHG.bytes().data(), cards::kRecordSize);
    if (record.find(text) == std::string_view::npos) continue;
    ShownEntry& e = s.ShownList.buffer();
    e.Position = CurrentRecordPosition();
    ui::assignFixed(e.Text, view(r.NAMEKEY));
    e.Kind = 1;
    if (ui::isBlank(view(e.Text))) {
      ui::assignFixed(e.Text, view(r.COMPANYKEY));
      e.Kind = 2;
    }
    s.ShownList.add();
  }
  // Appended in record order, then sorted stably: the order of inserting
  // each in ascending order, without moving entries n^2 times.
  s.ShownList.sortStable(&ShownEntry::Text);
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
  const std::string shown(ui::clip(ui::fixedText("Has \"" + searchText() + "\"", kCaptionLength)));
  DestroyFindTab();
  s.FindTab = static_cast<std::int16_t>(s.CategoryList.count() + 23);
  rt.createTab(s.FindTab, control::TabSheet);
  rt.setCaption(s.FindTab, shown);
  rt.show(s.FindTab);
  rt.select(s.FindTab);
  s.FindTabShown = true;
  s.CurrentTab = s.FindTab;
  ui::assignFixed(s.CurrentCategory, shown);
  rt.setListSource(control::CardListBox, &s.ShownList);
  s.CurrentList = ListChoice::ShownList;
  rt.refresh(control::CardListBox);
  rt.select(control::CardListBox, 1);
  ShowSelectedCard();
}

}  // namespace

void FindCommand() {
  AppState& s = App();
  if (!FindDialog() || ui::isBlank(view(s.FindText)) || !AskToSaveChanges()) return;
  if (s.IgnoreCase == 1) upperCase(s.FindText, upperTable());
  findMatchingCards(s);
  if (s.ShownList.count() == 0)
    reportNoMatch(s);
  else
    showResultTab(s);
}

void MarkFindText() {
  AppState& s = App();
  const std::string text = searchText();
  if (text.empty()) return;
  copyForSearch(s, caseFolding(s));
  const cards::CardRecord& r = s.CHG;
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
    std::size_t at = f.text.find(text);
    if (at == std::string_view::npos) continue;
    auto first = static_cast<std::int32_t>(at) + 1;
    rt.select(f.control, first, first + static_cast<std::int32_t>(text.size()) - 1);
  }
}

void DestroyFindTab() {
  AppState& s = App();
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
