// The profile entry that names the card file in use: the program writes it
// once a card file is loaded and opens that file at the next start;
// quillet-tool reads it to find the program's card file.
#pragma once

namespace quillet::cards {

inline constexpr const char* kProfileFile = "QUILLET.INI";
inline constexpr const char* kProfileSection = "CurrentFile";
inline constexpr const char* kProfileKey = "QuilletFile";

}  // namespace quillet::cards
