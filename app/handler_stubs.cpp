// Handlers whose parts of the program are not written yet. Each does
// nothing for now; the group moves to its own file when it is written.
#include "app/handlers.h"

namespace quillet::app {

// Card editing and undo.
void NewCard() {}
void DuplicateCard() {}
void DeleteCard() {}
void SaveCardCommand() {}
void UndoCommand() {}
void CardEditingStarts() {}
void ContentsProposal() {}
void SaveCard() {}
void DiscardPendingNewCard() {}

// Find.
void FindCommand() {}
void MarkFindText() {}

}  // namespace quillet::app
