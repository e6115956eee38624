// Handlers whose parts of the program are not written yet. Each does
// nothing for now; the group moves to its own file when it is written.
#include "app/handlers.h"

namespace quillet::app {

// Change export and import.
void ImportChanges() {}
void ExportChanges() {}
void LastExportDialog() {}

// Phone lines. Entering the phone box starts editing like every card
// field; the tidying of its lines comes with the phone lines.
void PhoneBoxGotFocus() { CardEditingStarts(); }
void PhoneBoxAccepted() {}
void PhoneBoxPreAlert() {}

}  // namespace quillet::app
