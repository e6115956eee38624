// Where the transaction control file lives by default.
#pragma once

#include <string>

namespace quillet::storage {

// File name of the transaction control file inside its directory.
inline constexpr const char* kTcfFileName = "kestrove.tcf";

// $XDG_STATE_HOME/quillet/kestrove.tcf (XDG_STATE_HOME defaulting to
// ~/.local/state). The quillet directory is made owner-only (0700), since
// whoever can write there decides the outcome of this user's commits. ""
// when no such directory can be made or it is not the user's own; opening
// "" then fails, so commits across files fail instead of trusting a shared
// place.
std::string defaultTcfPath();

}  // namespace quillet::storage
