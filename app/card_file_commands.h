// The card-file commands of the File menu and the profile entry: loading
// the card file named in CardFileName, New, Open and Save As.
#pragma once

namespace quillet::app {

// (Re)loads the card file named by CardFileName: sets the title, resets the
// tabs and lists, opens the file (read and write, others may not write),
// writes the profile and builds the lists. When the file cannot be opened
// the open dialog follows as the next event.
void LoadCardFile();

// Closes the card file without a check (shut-down, before another file).
void CloseCardFile();

// True while a card file is open: the card commands act only then.
bool CardFileIsOpen();

void NewCardFile();     // NewFileItem, accepted
void OpenCardFile();    // OpenFileItem, accepted
void SaveCardFileAs();  // SaveFileAsItem, accepted

}  // namespace quillet::app
