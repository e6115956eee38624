// Where the transaction control file lives by default.
#pragma once

#include <string>

namespace quillet::storage {

// File name of the transaction control file inside its directory.
inline constexpr const char* kTcfFileName = "kestrove.tcf";

// The default control file, or why there is none.
struct TcfPlace {
  std::string path;     // "" when refused
  int error = 0;        // DOS code a commit then fails with
  std::string refusal;  // what was wrong with the folder
};

// $XDG_STATE_HOME/quillet/kestrove.tcf (XDG_STATE_HOME defaulting to
// ~/.local/state). The quillet directory is made owner-only (0700), since
// whoever can write there decides the outcome of this user's commits. No
// path when no such directory can be made (3) or it is not the user's own
// real directory (5): commits across files then fail instead of trusting a
// shared place.
TcfPlace defaultTcfPlace();

// Makes the control file at `path` owner-only (0600), as its folder is,
// creating it empty when it is missing; a file of another user is left as
// it is.
void keepControlFilePrivate(const std::string& path);

}  // namespace quillet::storage
