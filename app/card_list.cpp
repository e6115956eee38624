#include "app/card_list.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_details.h"
#include "app/error_state.h"
#include "app/field_text.h"
#include "app/find.h"
#include "app/list_order.h"
#include "app/main_procedure.h"
#include "app/table_calls.h"
#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/listed.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"
#include "tables/operation_codes.h"
#include "tables/transactions.h"

namespace quillet::app {

namespace control = runtime::control;
namespace event = runtime::event;

namespace {

bool showingAll(const AppState& s) { return base::clip(view(s.CurrentCategory)) == kAllCategory; }

// The letter bar's value of a list text (A = 1 ... Z = 26).
std::int32_t letterOf(const char (&text)[kListTextSize]) { return LetterOfText(view(text)); }

std::int32_t shownCount(AppState& s) {
  return WithCurrentList(s, [](auto& list) { return list.count(); });
}

// Inserting into an in-memory list cannot fail, so "Can't Add Name Element",
// "Can't Add Company Element" and "Can't Add Category" never show.
void addEntry(std::string_view key, std::uint8_t kind, std::int32_t position) {
  CardListType& list = App().CardList;
  CardEntry& e = list.buffer();
  e.Position = position;
  base::assignFixed(e.Text, key);
  e.Kind = kind;
  if (App().BuildingListsInBulk)
    list.add();
  else
    list.addSorted(&CardEntry::Text, ListTextLess<kListTextSize>);
}

// Inserts the buffer's category into CategoryList unless it is there; true
// when it was added.
bool insertCategory() {
  AppState& s = App();
  if (isBlank(view(s.QLT.CATEGORY))) return false;
  base::assignFixed(s.CategoryList.buffer().Name, view(s.QLT.CATEGORY));
  if (s.CategoryList.find(&CategoryEntry::Name) == 0) return false;
  base::assignFixed(s.CategoryList.buffer().Name, view(s.QLT.CATEGORY));
  s.CategoryList.addSorted(&CategoryEntry::Name, ListTextLess<sizeof(CategoryEntry::Name)>);
  return true;
}

// The selected tab is a category tab: not "ALL", nor the result tab of a find.
bool onCategoryTab(const AppState& s) {
  return s.CurrentTab >= control::FirstAddedTab && s.CurrentTab <= control::AllTab + s.CategoryList.count();
}

// A category tab inserted before the selected one moved the captions one
// tab to the right; the selection follows its category.
void followMovedTab(AppState& s) {
  runtime::WindowRuntime& rt = Runtime();
  if (base::fixedText(rt.caption(s.CurrentTab), sizeof s.CurrentCategory) == view(s.CurrentCategory)) return;
  ++s.CurrentTab;
  rt.select(s.CurrentTab);
}

// ShownList := the CardList rows of CurrentCategory, in CardList order.
void fillShownRows(AppState& s) {
  s.ShownList.free();
  // On the result tab no card is of the caption's category, even one so named.
  if (ShowingFindResults()) return;
  for (std::int32_t i = 1; i <= s.CardList.count(); ++i) {
    const CardEntry& e = s.CardList.at(i);
    if (std::memcmp(e.Category, s.CurrentCategory, sizeof s.CurrentCategory) != 0) continue;
    ShownEntry& shown = s.ShownList.buffer();
    shown.Position = e.Position;
    std::memcpy(shown.Text, e.Text, sizeof shown.Text);
    shown.Kind = e.Kind;
    s.ShownList.add();
  }
}

}  // namespace

void ShowList(ListChoice choice) {
  AppState& s = App();
  s.CurrentList = choice;
  const runtime::ListSource* source = &s.CardList;
  if (choice == ListChoice::ShownList) source = &s.ShownList;
  Runtime().setListSource(control::CardListBox, source);
}

namespace {

// A load's scan: purges deleted versions and unlisted cards, lists the rest
// and answers the created stamps of those listed.
std::vector<cards::Stamp> listLoadedCards(AppState& s) {
  std::vector<cards::Stamp> live;
  CardFileCall(tables::kSetRecordOrder);
  CardFileCall(tables::kNextRecord);
  if (LastError().code != 0) {
    // Not even a header record: the header of the file loaded before must
    // not stand for one, or its position would name a card of this file.
    s.LastExportDate = s.LastExportTime = s.HeaderPosition = 0;
    return live;
  }
  s.LastExportDate = s.QLT.CHANGEDDATE;
  s.LastExportTime = s.QLT.CHANGEDTIME;
  s.HeaderPosition = CardFileCall(tables::kRecordPointer);
  s.BuildingListsInBulk = true;
  while (true) {
    CardFileCall(tables::kNextRecord);
    if (LastError().code != 0) break;
    const cards::CardRecord& r = s.QLT;
    if (r.DELETED != 0 || !cards::isListed(r)) {
      // A file open for reading only keeps them: they are only left out.
      if (!s.CardFileReadOnly) CardFileCall(tables::kEraseRecord);
      continue;
    }
    insertCategory();
    AddCardEntries();
    live.push_back(r.created());
  }
  s.BuildingListsInBulk = false;
  s.CardList.sortStableByKey(&CardEntry::Text, ListTextKeyOf<kListTextSize>);
  return live;
}

}  // namespace

void AddCardEntries() {
  AppState& s = App();
  std::int32_t position = CardFileCall(tables::kRecordPointer);
  base::assignFixed(s.CardList.buffer().Category, view(s.QLT.CATEGORY));
  if (!isBlank(view(s.QLT.NAMEKEY))) addEntry(view(s.QLT.NAMEKEY), 1, position);
  if (!isBlank(view(s.QLT.COMPANYKEY))) addEntry(view(s.QLT.COMPANYKEY), 2, position);
}

void RemoveCardEntries() {
  AppState& s = App();
  std::int32_t position = CardFileCall(tables::kRecordPointer);
  for (std::int32_t i = 1; i <= s.CardList.count();) {
    PostListResult(s.CardList.get(i));
    ReportFailure("Can't Get Card Element");
    if (s.CardList.buffer().Position == position) {
      PostListResult(s.CardList.remove(i));
      ReportFailure("Can't Delete Card Element");
    } else {
      ++i;
    }
  }
  if (ShowingFindResults()) {
    // The result tab is no category: only the card's own rows leave it.
    for (std::int32_t i = s.ShownList.count(); i >= 1; --i)
      if (s.ShownList.at(i).Position == position) (void)s.ShownList.remove(i);
  } else if (!showingAll(s)) {
    // Without going back to "ALL" when no row is left: a save adds the
    // card again at once, and a delete shows what is left (ShowSelectedCard).
    fillShownRows(s);
  }
}

void FillShownList() {
  AppState& s = App();
  fillShownRows(s);
  if (s.ShownList.count() == 0) {
    Runtime().select(control::AllTab);
    Runtime().postEvent(event::NewSelection, control::TabSheet);
  }
}

void AddCategory() {
  AppState& s = App();
  const bool categoryTab = onCategoryTab(s);  // not "ALL", nor the result tab of a find
  if (!insertCategory()) return;
  runtime::WindowRuntime& rt = Runtime();
  // The find-result tab goes first, so that the category tabs stay together
  // after "ALL" and the n-th tab is still control 21 + n.
  DestroyFindTab();
  int number = s.CategoryList.count() + 22;
  rt.createTab(number, control::TabSheet);
  rt.show(number);
  LabelCategoryTabs();
  if (categoryTab) followMovedTab(s);
}

void RefreshShownRows(bool onResultTab) {
  AppState& s = App();
  if (onResultTab) {
    ShowAllCardsTab();
    return;
  }
  if (showingAll(s)) return;
  fillShownRows(s);
  if (s.ShownList.count() > 0) return;
  // The card left the category, its last: the tab goes, and "ALL" shows
  // the card rather than its first row.
  DropCategoryTab();
  ShowAllCardsTab();
}

void ShowAllCardsTab() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  DestroyFindTab();
  rt.select(control::AllTab);
  s.CurrentTab = static_cast<std::int16_t>(control::AllTab);
  rt.disable(control::ShowAllButton);
  base::assignFixed(s.CurrentCategory, kAllCategory);
  ShowList(ListChoice::CardList);
}

void DropCategoryTab() {
  AppState& s = App();
  // Only a category tab has a category to drop: the result tab of a find
  // goes empty after a save too, and it is not one of them.
  if (s.CurrentTab < control::FirstAddedTab || s.CurrentTab > control::AllTab + s.CategoryList.count()) return;
  PostListResult(s.CategoryList.get(s.CurrentTab - 22));
  ReportFailure("Can't Get Sheet Choice");
  if (LastError().code != 0) return;  // the entry stays, and so does its tab
  PostListResult(s.CategoryList.remove());
  Runtime().destroy(s.CategoryList.count() + 23);
  LabelCategoryTabs();
}

void LabelCategoryTabs() {
  AppState& s = App();
  for (std::int32_t i = 1; i <= s.CategoryList.count(); ++i)
    Runtime().setCaption(control::AllTab + i, base::clip(view(s.CategoryList.at(i).Name)));
}

void ShowNoCard() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  cards::ClearRecord(s.QLT);
  s.ShownCopy = s.QLT;
  s.CurrentPosition = 0;
  base::blankFixed(s.CurrentText);
  s.CurrentKind = 0;
  s.LetterChoice = 0;
  s.CardChanged = 0;
  rt.disable(control::SaveButton);
  rt.disable(control::SaveCardItem);
  rt.refresh(runtime::kAllControls);
}

void ShowSelectedCard() {
  AppState& s = App();
  // No card left to show (the last one deleted, a new card discarded): the
  // form must not go on naming a record as if it were live.
  if (s.CardList.count() == 0) {
    ShowNoCard();
    return;
  }
  runtime::WindowRuntime& rt = Runtime();
  // The last card of the shown category went (deleted or moved): the tab
  // goes and "ALL" is shown, rather than reading past the list's end.
  if (shownCount(s) == 0) {
    if (!showingAll(s)) {
      DropCategoryTab();
      rt.select(control::AllTab);
      rt.postEvent(event::NewSelection, control::TabSheet);
    }
    return;
  }
  std::int32_t row = rt.choice(control::CardListBox);
  struct Picked {
    std::int32_t position;
    char text[kListTextSize];
    std::uint8_t kind;
  } picked{};
  WithCurrentList(s, [&](auto& list) {
    PostListResult(list.get(row));
    ReportFailure("Can't Get Queue Choice");
    picked.position = list.buffer().Position;
    std::memcpy(picked.text, list.buffer().Text, sizeof picked.text);
    picked.kind = list.buffer().Kind;
  });
  s.CurrentPosition = picked.position;
  s.LetterChoice = letterOf(picked.text);
  CardFileCall(tables::kGetByPointer, s.CurrentPosition);
  ReportFailure("Can't Select Quillet");
  rt.refresh(runtime::kAllControls);
  s.ShownCopy = s.QLT;
  std::memcpy(s.CurrentText, picked.text, sizeof s.CurrentText);
  s.CurrentKind = picked.kind;
  s.CardChanged = 0;
  rt.disable(control::SaveButton);
  rt.disable(control::SaveCardItem);
  if (s.FindTab != 0) MarkFindText();
}

std::int32_t RowOfCard(std::int32_t position, std::uint8_t kind) {
  return WithCurrentList(App(), [&](auto& list) -> std::int32_t {
    std::int32_t other = 0;
    for (std::int32_t i = 1; i <= list.count(); ++i) {
      const auto& e = list.at(i);
      if (e.Position != position) continue;
      if (e.Kind == kind) return i;
      if (other == 0) other = i;
    }
    return other;
  });
}

void ReselectCard() {
  AppState& s = App();
  std::int32_t row = s.ReselectPosition != 0 ? RowOfCard(s.ReselectPosition, s.ReselectKind)
                                              : RowOfCard(s.CurrentPosition, s.CurrentKind);
  if (row != 0) Runtime().select(control::CardListBox, row);
}

void BuildListsAtLoad() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  s.CardList.free();
  s.ShownList.free();
  // The purge of deleted versions is one transaction; a file open for
  // reading only is only read.
  // The details of gone cards go in the same transaction, and every card
  // listed gets its UID there if it has none yet.
  if (s.CardFileReadOnly) {
    (void)listLoadedCards(s);
  } else {
    BeginCardFileTransaction(cards::kLockSeconds);
    const std::vector<cards::Stamp> live = listLoadedCards(s);
    if (!SettleCardDetails(live)) {
      // Nothing of the load's writes stays: the purged versions come back
      // unlisted, and the next load tries again.
      const PostedError failure = LastError();
      tables::rollBackTransactions();
      PostError(failure.code, failure.text);
      ReportFailure("Can't Keep Card Details");
    } else {
      CommitTransaction();
    }
  }
  for (std::int32_t i = 1; i <= s.CategoryList.count(); ++i) {
    PostListResult(s.CategoryList.get(i));
    ReportFailure("Can't Get Category");
    rt.createTab(control::AllTab + i, control::TabSheet);
    rt.setCaption(control::AllTab + i, base::clip(view(s.CategoryList.buffer().Name)));
    rt.show(control::AllTab + i);
  }
  rt.select(control::CardListBox, 1);
  // Nothing of the file loaded before may stay in the form to be saved or
  // deleted: its position would name a record of this file.
  if (s.CardList.count() == 0)
    ShowNoCard();
  else
    ShowSelectedCard();
}

void ResetListsForLoad() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  base::assignFixed(s.CurrentCategory, kAllCategory);
  rt.disable(control::ShowAllButton);
  ShowList(ListChoice::CardList);
  // The sheet follows the list: "ALL", whichever tab was chosen before.
  rt.select(control::AllTab);
  s.CurrentTab = static_cast<std::int16_t>(control::AllTab);
  if (s.CategoryList.count() > 0) rt.destroy(control::FirstAddedTab, control::AllTab + s.CategoryList.count());
  s.CategoryList.free();
  // Find results name records of the file loaded before: their tab goes too.
  DestroyFindTab();
}

}  // namespace quillet::app
