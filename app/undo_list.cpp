/*
 * Maintains the undo stack, whose last entry is the newest, and switches the Undo commands as it
 * fills and empties. Entries pass through the list's own buffer.
 */
#include "app/undo_list.h"

#include <cstring>

#include "app/app_state.h"
#include "app/command_states.h"

namespace quillet::app {

// The record positions stay zero here; the caller fills them in before pushing.
UndoEntry UndoEntryForShownCard(std::uint8_t op) {
  AppState& s = App();
  UndoEntry entry{};
  entry.Op = op;
  std::memcpy(entry.Text, s.CurrentText, sizeof entry.Text);
  entry.Kind = s.CurrentKind;
  return entry;
}

void PushUndo(const UndoEntry& entry) {
  UndoListType& undo = App().UndoList;
  undo.buffer() = entry;
  undo.add();
  SetUndoCommands(true);
}

void ForgetEditsOfLoadedFile() {
  AppState& s = App();
  s.UndoList.free();
  s.DetailsBeforeMerge.clear();
  SetUndoCommands(false);
  if (s.PendingNewCard == 0) return;
  s.PendingNewCard = 0;
  SetNewCardCommands(true);
}

void ForgetUndoOfNewCard(std::int32_t position) {
  UndoListType& list = App().UndoList;
  if (list.count() == 0 || list.get(list.count()) != 0) return;
  const UndoEntry& last = list.buffer();
  // Only the newest entry is examined, and the position must match, so another card's entry stays.
  if ((last.Op != kUndoNewCard && last.Op != kUndoNewCardToo) || last.NewPosition != position) return;
  (void)list.remove(list.count());
  if (list.count() == 0) SetUndoCommands(false);
}

}  // namespace quillet::app
