#include "app/card_editing.h"

#include <string>
#include <string_view>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_details.h"
#include "app/card_list.h"
#include "app/card_records.h"
#include "app/command_states.h"
#include "app/field_text.h"
#include "app/find.h"
#include "app/main_procedure.h"
#include "app/undo_list.h"
#include "base/fixed_text.h"
#include "cards/card_file.h"
#include "cards/now.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"
#include "tables/transactions.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

constexpr std::string_view kUnlistedCardText =
    "A card needs a last or first name, or a company with List By Company set, to be shown in the list.";

using cards::now;

// Appends the row of a new card (blank text, kind 0) to the shown list.
void listNewCardRow(std::int32_t position) {
  WithCurrentList(App(), [position](auto& list) {
    list.clearBuffer();
    auto& entry = list.buffer();
    base::blankFixed(entry.Text);
    if constexpr (requires { entry.Category; }) base::blankFixed(entry.Category);
    entry.Position = position;
    list.add();
  });
}

std::int32_t shownRows() {
  return WithCurrentList(App(), [](auto& list) { return list.count(); });
}

// After a pending new card was discarded by Save or Delete the form would
// still show it: the selected row's card is shown instead.
void showSelectedRowAgain() {
  runtime::WindowRuntime& rt = Runtime();
  // The file has no card left to show: the form must not keep naming the
  // discarded placeholder, or the next Save would write to it.
  if (App().CardList.count() == 0) {
    ShowNoCard();
    return;
  }
  rt.refresh(control::CardListBox);
  if (rt.choice(control::CardListBox) == 0) rt.select(control::CardListBox, shownRows());
  ShowSelectedCard();
  rt.select(control::CardListBox);
}

// A write of SaveCard failed. The transaction is rolled back, so the file
// holds the shown version again; its rows come back, the buffer gets the
// edits back (CHG holds them since step 4) and the failure is reported.
bool abandonSave(const char* message) {
  AppState& s = App();
  PostedError failure = LastError();
  if (tables::transactionActive()) tables::rollBackTransactions();
  if (s.CurrentKind == 0) {
    // A new card: its placeholder stays pending, with its blank row.
    s.PendingNewCard = s.CurrentPosition;
    SetNewCardCommands(false);
    listNewCardRow(s.CurrentPosition);
  } else if (ReadCardAt(s.CurrentPosition)) {
    AddCardEntries();
    if (!ShowingAllCards(s)) FillShownList();
  }
  s.QLT = s.CHG;
  s.ReselectPosition = 0;
  Runtime().refresh(control::CardListBox);
  ReselectCard();
  PostError(failure.code, failure.text);
  ReportFailure(message);
  return false;
}

// The saved card's row: under its name or company as before; a new card's,
// or one no longer listed that way, under its name, else its company.
void takeSavedCardRow(AppState& s) {
  auto key = [&s](std::uint8_t kind) { return kind == 1 ? view(s.QLT.NAMEKEY) : view(s.QLT.COMPANYKEY); };
  if (s.CurrentKind == 0 || isBlank(key(s.CurrentKind))) s.CurrentKind = isBlank(view(s.QLT.NAMEKEY)) ? 2 : 1;
  base::assignFixed(s.CurrentText, key(s.CurrentKind));
}

// A card that would be listed nowhere is not stored: it would live on in
// the file unseen, and the next load would remove it. The form keeps the
// edits (a new card stays pending) and the shown card's row is selected again.
bool refuseUnlistedCard() {
  AppState& s = App();
  if (s.CurrentKind == 0) {
    // Its placeholder: the new card is still pending (see KeepPendingNewCard).
    s.PendingNewCard = s.CurrentPosition;
    s.ShownCopy.DELETED = 1;
  }
  s.ReselectPosition = 0;
  ReportCardListedNowhere();
  ReselectCard();
  return false;
}

}  // namespace

void CardEditingStarts() {
  SetSaveCommands(true);
  App().CardChanged = 1;
}

std::string ProposedContents(const cards::CardRecord& r) {
  if (!isBlank(view(r.LASTNAME)) && !isBlank(view(r.FIRSTNAME)))
    return "Mr. " + clipped(r.FIRSTNAME) + " " + std::string(view(r.LASTNAME));
  if (!isBlank(view(r.LASTNAME))) return std::string(view(r.LASTNAME));
  return std::string(view(r.COMPANY));
}

void ContentsProposal() {
  AppState& s = App();
  cards::CardRecord& r = s.QLT;
  if (!isBlank(view(r.CONTENTS))) return;
  base::assignFixed(r.CONTENTS, ProposedContents(r));
  runtime::WindowRuntime& rt = Runtime();
  rt.refresh(control::ContentsBox);
  // Selected, so that typing replaces the proposal.
  rt.select(control::ContentsBox, 1, static_cast<std::int32_t>(base::clip(view(r.CONTENTS)).size()));
}

bool SaveCard() {
  AppState& s = App();
  // 1. Entering fields without changing them writes nothing; nor does a
  // blank form that names no record (Save makes its typing a new card first).
  if (s.QLT == s.ShownCopy || s.CurrentPosition == 0) return true;
  if (!WouldBeListed(s.QLT)) return refuseUnlistedCard();
  BeginCardFileTransaction(cards::kLockSeconds);
  if (LastError().code != 0) {
    // Outside a transaction a later failure could not be taken back.
    // Nothing is written yet; the form keeps the edits.
    ReportFailure("Can't Save Card");
    return false;
  }
  RemoveCardEntries();
  // 4. The shown version becomes a deleted version.
  s.CHG = s.QLT;
  s.QLT = s.ShownCopy;
  s.QLT.DELETED = 1;
  if (!RewriteCard()) return abandonSave("Can't Save Card");
  UndoEntry undo = UndoEntryForShownCard(kUndoSave);
  undo.OldPosition = CurrentRecordPosition();
  // 6. The edited card is added as the new version; the created stamp stays.
  s.QLT = s.CHG;
  cards::BuildListKeys(s.QLT);
  s.QLT.DELETED = 0;
  s.QLT.setChanged(now());
  if (!AddCard()) return abandonSave("Can't Add Saved Record");
  std::int32_t saved = CurrentRecordPosition();
  // The card's details stay under its created stamp; a new card gets its UID.
  if (!GiveCardUid(s.QLT.created())) return abandonSave("Can't Save Card Details");
  CommitTransaction();
  if (LastError().code != 0) return abandonSave("Can't Commit Saved Card");
  AddCardEntries();
  const bool onResultTab = ShowingFindResults();
  AddCategory();
  // The row the user clicked may be one of this card's: it has moved too.
  if (s.ReselectPosition == s.CurrentPosition) s.ReselectPosition = saved;
  s.CurrentPosition = saved;
  takeSavedCardRow(s);
  undo.NewPosition = saved;
  PushUndo(undo);
  s.PendingNewCard = 0;
  RefreshShownRows(onResultTab);
  SetNewCardCommands(true);
  Runtime().refresh(control::CardListBox);
  ReselectCard();
  return true;
}

bool CreateCardRecord(bool focusForm) {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  s.QLT.DELETED = 1;
  s.QLT.setCreated(now());
  s.QLT.setChanged(s.QLT.created());
  if (!AddCard()) {
    // Without its placeholder there is no new card: the shown card stays.
    ReportFailure("Can't Add New Card");
    ShowSelectedCard();
    return false;
  }
  s.PendingNewCard = CurrentRecordPosition();
  SetNewCardCommands(false);  // only one new card can be pending
  listNewCardRow(s.PendingNewCard);
  rt.refresh(control::CardListBox);
  rt.select(control::CardListBox, shownRows());
  ShowSelectedCard();
  if (focusForm) rt.select(control::LastNameEntry);
  return true;
}

void ReportCardListedNowhere() {
  Runtime().messageBox("          " + std::string(kUnlistedCardText), "Can't Save Card",
                       runtime::MessageIcon::Information, runtime::ButtonOk);
}

bool WouldBeListed(const cards::CardRecord& card) {
  cards::CardRecord keys = card;
  cards::BuildListKeys(keys);
  return !isBlank(view(keys.NAMEKEY)) || !isBlank(view(keys.COMPANYKEY));
}

void KeepPendingNewCard() {
  AppState& s = App();
  s.PendingNewCard = 0;
  // SaveCard writes the placeholder back from ShownCopy with DELETED = 1
  // either way; only the comparison of its step 1 sees the difference.
  s.ShownCopy.DELETED = 0;
}

void DiscardPendingCardNotShown() {
  AppState& s = App();
  if (s.PendingNewCard == 0 || s.PendingNewCard == s.CurrentPosition) return;
  const cards::CardRecord form = s.QLT;
  DiscardPendingNewCard();
  (void)ReadCardAt(s.CurrentPosition);
  s.QLT = form;
}

void DiscardPendingNewCard() {
  AppState& s = App();
  if (s.PendingNewCard == 0) return;
  const std::int32_t discarded = s.PendingNewCard;
  BeginCardFileTransaction(cards::kLockSeconds);
  if (ReadCardAt(discarded)) {
    RemoveCardEntries();
    CardFileCall(tables::kEraseRecord);
  }
  CommitTransaction();
  s.PendingNewCard = 0;
  SetNewCardCommands(true);
  // The form showed the new card and no row is left to show instead: it
  // shows no card, or a Save would write to the erased placeholder.
  if (s.CurrentPosition == discarded && shownRows() == 0) ShowNoCard();
}

namespace {

// New and Duplicate: `prepare` makes the new card in the buffer. Both are
// disabled while a new card is pending; the list's Insert key posts New all
// the same, and a second placeholder would leave the first one listed but
// forgotten.
void makeNewCard(void (*prepare)(AppState&), bool focusForm = true) {
  AppState& s = App();
  if (s.PendingNewCard != 0) return;
  UndoEntry undo = UndoEntryForShownCard(kUndoNewCard);
  undo.OldPosition = s.CurrentPosition;
  prepare(s);
  if (!CreateCardRecord(focusForm)) return;
  s.CurrentPosition = CurrentRecordPosition();
  undo.NewPosition = s.CurrentPosition;
  PushUndo(undo);
}

// On a category tab the new card gets that category; the result tab of a
// find is no category, whatever its caption.
void blankNewCard(AppState& s) {
  cards::ClearRecord(s.QLT);
  if (!ShowingAllCards(s) && !ShowingFindResults()) base::assignFixed(s.QLT.CATEGORY, view(s.CurrentCategory));
}

// What was typed into the blank form while no card was shown becomes a new
// card, as if New had been pressed first: a blank placeholder, then the
// typing. The focus stays where the user left it, or its got-focus event
// would start editing again after the save. False when the placeholder
// cannot be made; the typing stays.
bool newCardFromTyping() {
  AppState& s = App();
  cards::CardRecord typed = s.QLT;
  makeNewCard(blankNewCard, false);
  if (s.PendingNewCard != 0) {
    typed.DELETED = s.QLT.DELETED;
    typed.setCreated(s.QLT.created());
    typed.setChanged(s.QLT.changed());
  }
  s.QLT = typed;
  Runtime().refresh(runtime::kAllControls);
  return s.PendingNewCard != 0;
}

}  // namespace

void NewCard() { makeNewCard(blankNewCard); }

void DuplicateCard() {
  // Everything of the shown card, as the form shows it, but the names.
  makeNewCard([](AppState& s) {
    base::blankFixed(s.QLT.LASTNAME);
    base::blankFixed(s.QLT.FIRSTNAME);
  });
}

void SaveCardCommand() {
  AppState& s = App();
  const bool typedWithNoCardShown = s.CurrentPosition == 0 && s.PendingNewCard == 0 && !(s.QLT == s.ShownCopy);
  if (typedWithNoCardShown && !newCardFromTyping()) return;
  DiscardPendingCardNotShown();
  if (s.PendingNewCard != 0) {
    // A new card that would be listed nowhere is not stored.
    if (!WouldBeListed(s.QLT)) {
      const std::int32_t discarded = s.PendingNewCard;
      DiscardPendingNewCard();
      ForgetUndoOfNewCard(discarded);
      showSelectedRowAgain();
      return;
    }
    KeepPendingNewCard();
  }
  if (!SaveCard()) return;  // the edits stay in the form
  s.CardChanged = 0;
  ShowSelectedCard();
  Runtime().select(control::CardListBox);
}

void DeleteCard() {
  AppState& s = App();
  runtime::WindowRuntime& rt = Runtime();
  DiscardPendingCardNotShown();
  if (s.PendingNewCard != 0) {
    const std::int32_t discarded = s.PendingNewCard;
    DiscardPendingNewCard();
    ForgetUndoOfNewCard(discarded);
    showSelectedRowAgain();
    return;
  }
  // No card shown (a blank form after a load or when the list went empty):
  // nothing to delete.
  if (s.CurrentPosition == 0) return;
  UndoEntry undo = UndoEntryForShownCard(kUndoDelete);
  undo.NewPosition = s.CurrentPosition;
  // The card is deleted as stored: unsaved edits would otherwise come back
  // with an Undo under the old changed stamp, and no export would carry them.
  const cards::CardRecord form = s.QLT;
  if (!ReadCardAt(s.CurrentPosition) || s.QLT.DELETED != 0) {
    ReportFailure("Can't Delete Card");
    s.QLT = form;
    return;
  }
  RemoveCardEntries();
  // The changed stamp stays.
  s.QLT.DELETED = 1;
  if (RewriteCard()) {
    PushUndo(undo);
  } else {
    // The card stays as the file holds it, and so do its rows.
    ReportFailure("Can't Delete Card");
    if (ReadCardAt(undo.NewPosition) && s.QLT.DELETED == 0) {
      AddCardEntries();
      if (!ShowingAllCards(s)) FillShownList();
    }
  }
  rt.refresh(control::CardListBox);
  if (rt.choice(control::CardListBox) == 0) rt.select(control::CardListBox, shownRows());
  ShowSelectedCard();
  rt.select(control::CardListBox);
}

}  // namespace quillet::app
