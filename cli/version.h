// The release number and copyright every program reports.
#pragma once

#include <string>
#include <string_view>

namespace quillet::cli {

// The release, set once by CMake's project(VERSION ...).
std::string_view releaseVersion();

// The copyright and licence lines, each ending in a line break.
std::string_view copyrightLines();

// What `PROGRAM --version` prints: "PROGRAM (Quillet) VERSION" and then
// the copyright and licence lines.
std::string versionText(std::string_view program);

}  // namespace quillet::cli
