// The check of a file chosen to be opened or imported next, made before the
// card file in use or the form's edits are given up: the chosen file is read
// through (every page, by the table layer's VALIDATEFILE) under a
// declaration of its own (a change file reads as a card file), so that a damaged one is refused while the program keeps its own
// card file and the form as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillet::app {

// True when reading every page of the file named by `nameVariable` met
// damage. A file that cannot be opened for another reason is not damaged
// here: the load reports it as before.
bool ChosenFileIsDamaged(std::span<const char> nameVariable);

// Why the card file named by `nameVariable` cannot be loaded: 0 when it
// opens for reading and writing, or for reading only when writing is
// refused (5); else the code of the open (2 missing, 36 or 47 no card file,
// 32 in use, 90 damaged, ...).
std::uint16_t ChosenCardFileProblem(std::span<const char> nameVariable);

// Tells the user why the card file `name` was not opened, by the code of
// its open (caption "Can't Open Quillet File").
void ShowOpenFailure(std::string_view name, std::uint16_t code);

// Tells the user that the file `name` is damaged and was not opened:
// caption "Can't Open Quillet File", text "<name>: the file is damaged."
void ShowDamagedFile(std::string_view name);

}  // namespace quillet::app
