// The profile entry that names the card file in use.
#pragma once

namespace quillet::app {

inline constexpr const char* kProfileFile = "QUILLET.INI";
inline constexpr const char* kProfileSection = "CurrentFile";
inline constexpr const char* kProfileKey = "QuilletFile";

}  // namespace quillet::app
