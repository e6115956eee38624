// The program's interactive life: start-up, the main event loop and
// shut-down, and the failure report every handler may use.
#pragma once

#include <string_view>

namespace quillet::app {

// Opens the main window, loads the card file named in the profile (or
// `startFile`, a card file named on the command line, when not empty; an
// address book named there is offered for import into it), runs
// the main loop until the user exits or closes the window, then closes the
// card file and the window. Uses the runtime installed with UseRuntime().
// The profile names a card file only once it has been loaded.
void MainProcedure(std::string_view startFile = {});

// Shows the outcome of the last file or list operation when it failed: a
// box captioned `message` with ten blanks and the error text. Does nothing
// after a success.
void ReportFailure(std::string_view message);

}  // namespace quillet::app
