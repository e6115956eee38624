#include "app/card_list_handlers.h"

#include <cstdint>
#include <string>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_editing.h"
#include "app/card_file_commands.h"
#include "app/card_list.h"
#include "app/field_text.h"
#include "app/find.h"
#include "app/list_order.h"
#include "app/unsaved_changes.h"
#include "base/fixed_text.h"
#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/window_runtime.h"

namespace quillet::app {

namespace control = runtime::control;
namespace event = runtime::event;

void TabChanged() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  if (!AskToSaveChangesBeforeTabChange()) return;
  DestroyFindTab();
  s.CurrentTab = static_cast<std::int16_t>(rt.choice(control::TabSheet) + 21);
  std::string caption = rt.caption(s.CurrentTab);
  if (base::fixedText(caption, sizeof s.CurrentCategory) == view(s.CurrentCategory)) return;
  DiscardPendingNewCard();
  if (caption == kAllCategory) {
    rt.disable(control::ShowAllButton);
    base::assignFixed(s.CurrentCategory, kAllCategory);
    ShowList(ListChoice::CardList);
  } else {
    rt.enable(control::ShowAllButton);
    base::assignFixed(s.CurrentCategory, caption);
    ShowList(ListChoice::ShownList);
    FillShownList();
    if (s.ShownList.count() == 0) {
      DropCategoryTab();
      rt.select(control::AllTab);
      return;
    }
  }
  rt.select(control::CardListBox, 1);
  ShowSelectedCard();
  for (int c : {control::NewButton, control::DuplicateButton, control::NewCardItem, control::DuplicateCardItem})
    rt.enable(c);
  rt.refresh(control::CardListBox);
}

// Show All: back to the first tab, which the tab-changed handler then shows.
void ShowAll() {
  runtime::WindowRuntime& rt = Runtime();
  rt.select(control::TabSheet, 1);
  rt.postEvent(event::NewSelection, control::TabSheet);
}

void LetterChosen() {
  AppState& s = App();
  if (!AskToSaveChangesBeforeLetter(LetterOfText(view(s.CurrentText)))) return;
  // The form leaves a pending new card as a tab change does: kept pending
  // it would stay listed as a blank row, with New disabled, after the next
  // click on a card.
  DiscardPendingNewCard();
  std::int32_t row = WithCurrentList(s, [&](auto& list) -> std::int32_t {
    std::int32_t i = 1;
    for (; i <= list.count(); ++i)
      if (AtOrAfterLetter(view(list.at(i).Text), s.LetterChoice)) return i;
    return list.count();  // none matched: the last entry read
  });
  if (row == 0) return;
  Runtime().select(control::CardListBox, row);
  ShowSelectedCard();
}

void ListNewSelection() {
  AppState& s = App();
  std::int32_t row = Runtime().choice(control::CardListBox);
  s.ReselectPosition = 0;
  WithCurrentList(s, [&](auto& list) {
    if (list.get(row) != 0) return;
    s.ReselectPosition = list.buffer().Position;
    s.ReselectKind = list.buffer().Kind;
  });
  // The new card's own blank row: it stays pending, as it is, in the form.
  if (s.PendingNewCard != 0 && s.ReselectPosition == s.PendingNewCard && s.ReselectKind == 0) {
    s.ReselectPosition = 0;
    return;
  }
  DiscardPendingCardNotShown();
  if (s.PendingNewCard != 0) {
    // A first name alone lists the card too: what was typed stays.
    if (!isBlank(view(s.QLT.LASTNAME)) || !isBlank(view(s.QLT.COMPANY)) || WouldBeListed(s.QLT))
      KeepPendingNewCard();  // the new card stays and is saved below
    else
      DiscardPendingNewCard();
  }
  if (s.CardChanged == 1 && !SaveCard()) return;  // failed or refused: the edits stay in the form
  ShowSelectedCard();
  s.ReselectPosition = 0;
}

// Keys the card list leaves to the application.
void ListAlertKey() {
  runtime::WindowRuntime& rt = Runtime();
  const bool commands = CardFileIsOpen();  // the keys of commands that are off do nothing
  switch (rt.keyCode()) {
    case runtime::key::Insert:
      if (commands) rt.postEvent(event::Accepted, control::NewCardItem);
      break;
    case runtime::key::Enter:
    case runtime::key::MouseLeft2: rt.select(control::ContentsBox); break;
    case runtime::key::Delete:
      if (commands) rt.postEvent(event::Accepted, control::DeleteCardItem);
      break;
    default: break;
  }
}

}  // namespace quillet::app
