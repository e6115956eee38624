// One run of quillet-play as a child process: in its own folder, with its
// own home, optionally with a fault in its file layer.
#pragma once

#include <string>

namespace quillet::soak {

struct PlayResult {
  int status = 0;         // exit status; 128 + N for signal N; -1 when it hung
  std::string out, err;   // what it printed
};

// Runs `play` on `script` (a file name in `folder`) with the working
// directory, HOME and XDG folders in `folder`; `fault` is a quillet-play
// --fault plan or empty. A run longer than `seconds` is killed.
PlayResult runPlay(const std::string& play, const std::string& folder, const std::string& script,
                   const std::string& fault, int seconds = 60);

}  // namespace quillet::soak
