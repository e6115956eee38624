// Handlers whose parts of the program are not written yet. Each does
// nothing for now; the group moves to its own file when it is written.
#include "app/handlers.h"

namespace quillet::app {

// Change export and import.
void ImportChanges() {}
void ExportChanges() {}
void LastExportDialog() {}

// Phone lines.
void PhoneBoxGotFocus() {}
void PhoneBoxAccepted() {}
void PhoneBoxPreAlert() {}

}  // namespace quillet::app
