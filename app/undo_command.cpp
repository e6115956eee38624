#include "app/undo_command.h"

#include <cstring>
#include <vector>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/card_details.h"
#include "app/card_editing.h"
#include "app/card_list.h"
#include "app/card_records.h"
#include "app/command_states.h"
#include "app/find.h"
#include "app/main_procedure.h"
#include "app/undo_list.h"
#include "app/unsaved_changes.h"
#include "cards/card_file.h"
#include "runtime/control_numbers.h"
#include "runtime/window_runtime.h"
#include "tables/transactions.h"

namespace quillet::app {

namespace control = runtime::control;

namespace {

// The lists after a card of the file became live again.
void listRevivedCard() {
  const bool onResultTab = ShowingFindResults();
  AddCardEntries();
  AddCategory();
  RefreshShownRows(onResultTab);
}

// Shows the card the undone operation began on, the one at `position`,
// selected in the list by its own row.
void showCardOf(const UndoEntry& e, std::int32_t position) {
  AppState& s = App();
  std::memcpy(s.CurrentText, e.Text, sizeof s.CurrentText);
  s.CurrentPosition = position;
  s.CurrentKind = e.Kind;
  runtime::WindowRuntime& rt = Runtime();
  rt.refresh(control::CardListBox);
  ReselectCard();
  // An undone save of a new card took rows away: the selection may be gone.
  std::int32_t rows = WithCurrentList(s, [](auto& list) { return list.count(); });
  if (rt.choice(control::CardListBox) == 0 && rows > 0) rt.select(control::CardListBox, rows);
  ShowSelectedCard();
}

bool undoNewCard(const UndoEntry& e) {
  DiscardPendingNewCard();
  // New on a file without cards: no card was shown before, none comes back.
  if (e.OldPosition == 0) {
    ShowNoCard();
    return true;
  }
  // A new card already saved stays; its save is an entry of its own.
  if (!ReadCardAt(e.OldPosition)) return false;
  showCardOf(e, e.OldPosition);
  return true;
}

// After a failed write the buffer and the current record hold the record
// the undo worked on, not the card shown: a Delete or Save next would act
// on that record. The selected row's card is read and shown again.
void showSelectedCardAgain() { ShowSelectedCard(); }

// A write of an undone save failed. The transaction is rolled back, so the
// file holds the saved version live again; its rows come back when they
// had been taken away, and the failure is reported.
bool abandonUndoSave(const UndoEntry& e, bool rowsRemoved, const char* message) {
  PostedError failure = LastError();
  if (tables::transactionActive()) tables::rollBackTransactions();
  if (rowsRemoved && ReadCardAt(e.NewPosition)) {
    AddCardEntries();
    if (!ShowingAllCards(App())) FillShownList();
    Runtime().refresh(control::CardListBox);
    ReselectCard();
  }
  PostError(failure.code, failure.text);
  if (message != nullptr) ReportFailure(message);
  showSelectedCardAgain();
  return false;
}

// Both writes commit together: a process ended between them would leave
// both versions deleted, and the next load would purge the card.
bool undoSave(const UndoEntry& e) {
  AppState& s = App();
  BeginCardFileTransaction(cards::kLockSeconds);
  if (LastError().code != 0) {
    ReportFailure("Can't Undo Save");
    return false;
  }
  if (!ReadCardAt(e.NewPosition)) return abandonUndoSave(e, false, nullptr);
  s.QLT.DELETED = 1;
  if (!RewriteCard()) return abandonUndoSave(e, false, "Can't Put Undo Save Record");
  RemoveCardEntries();
  // The save of a new card: the old version is its placeholder, which never
  // was a card. Made live it would turn up as a card of its own (a
  // duplicate's placeholder carries the list keys of the card it copied).
  const bool revive = e.Kind != 0;
  if (revive) {
    if (!ReadCardAt(e.OldPosition)) return abandonUndoSave(e, true, "Can't Get Undo Old Record");
    s.QLT.DELETED = 0;
    if (!RewriteCard()) return abandonUndoSave(e, true, "Can't Put Undo Old Record");
  }
  CommitTransaction();
  if (LastError().code != 0) return abandonUndoSave(e, true, "Can't Commit Undo");
  if (!revive) {
    showCardOf(e, e.OldPosition);
    return true;
  }
  s.CurrentPosition = e.OldPosition;
  listRevivedCard();
  showCardOf(e, e.OldPosition);
  return true;
}

bool undoDelete(const UndoEntry& e) {
  AppState& s = App();
  if (!ReadCardAt(e.NewPosition)) return false;
  // Live again already (a Save of the deleted card still in the form):
  // listed once more it would have two rows.
  if (s.QLT.DELETED == 0) {
    showCardOf(e, e.NewPosition);
    return true;
  }
  s.QLT.DELETED = 0;
  if (!RewriteCard()) {
    // Still deleted in the file, and so still unlisted.
    ReportFailure("Can't Put Undo Delete Record");
    showSelectedCardAgain();
    return false;
  }
  listRevivedCard();
  showCardOf(e, e.NewPosition);
  return true;
}

// The kUndoMergedAway entries below the merge entry on top of the stack:
// their count and the cards' records.
std::vector<std::int32_t> mergedAwayCards() {
  UndoListType& list = App().UndoList;
  std::vector<std::int32_t> cards;
  for (std::int32_t at = list.count() - 1; at >= 1; --at) {
    if (list.get(at) != 0 || list.buffer().Op != kUndoMergedAway) break;
    cards.push_back(list.buffer().NewPosition);
  }
  return cards;
}

// The merged version is deleted and every card of the group is live again,
// in one transaction; the entries of the cards merged away go with the
// merge's own.
bool undoMerge(const UndoEntry& e) {
  AppState& s = App();
  const std::vector<std::int32_t> away = mergedAwayCards();
  BeginCardFileTransaction(cards::kLockSeconds);
  if (LastError().code != 0) {
    ReportFailure("Can't Undo Merge");
    return false;
  }
  auto setDeleted = [&s](std::int32_t position, unsigned char deleted) {
    if (!ReadCardAt(position)) return false;
    s.QLT.DELETED = deleted;
    return RewriteCard();
  };
  bool written = setDeleted(e.NewPosition, 1) && setDeleted(e.OldPosition, 0);
  for (const std::int32_t p : away) written = written && setDeleted(p, 0);
  // The kept card's own details again.
  if (written && !s.DetailsBeforeMerge.empty())
    written = ReadCardAt(e.OldPosition) && PutCardDetails(s.QLT.created(), s.DetailsBeforeMerge.back());
  if (written) CommitTransaction();
  if (!written || LastError().code != 0) return abandonUndoSave(e, false, "Can't Undo Merge");
  const bool onResultTab = ShowingFindResults();
  if (ReadCardAt(e.NewPosition)) RemoveCardEntries();
  for (const std::int32_t p : away)
    if (ReadCardAt(p)) {
      AddCardEntries();
      AddCategory();
    }
  if (ReadCardAt(e.OldPosition)) {
    AddCardEntries();
    AddCategory();
  }
  RefreshShownRows(onResultTab);
  UndoListType& list = App().UndoList;
  for (std::size_t i = 0; i < away.size(); ++i) (void)list.remove(list.count() - 1);
  if (!s.DetailsBeforeMerge.empty()) s.DetailsBeforeMerge.pop_back();
  s.CurrentPosition = e.OldPosition;
  showCardOf(e, e.OldPosition);
  return true;
}

// Takes back `e`; false when it could not, and the entry stays.
bool undo(const UndoEntry& e) {
  switch (e.Op) {
    case kUndoNewCard:
    case kUndoNewCardToo: return undoNewCard(e);
    case kUndoSave: return undoSave(e);
    case kUndoDelete: return undoDelete(e);
    case kUndoMerge: return undoMerge(e);
    default: return true;  // nothing to take back
  }
}

}  // namespace

void UndoCommand() {
  if (!AskToSaveChangesBeforeUndo()) return;
  UndoListType& list = App().UndoList;
  if (list.get(list.count()) != 0) return;
  UndoEntry last = list.buffer();
  if (!undo(last)) return;
  (void)list.remove(list.count());
  if (list.count() == 0) SetUndoCommands(false);
  Runtime().select(control::CardListBox);
}

}  // namespace quillet::app
