// Where the command line takes the server's password from: a file only its
// owner may read (--password-file), or the environment variable
// QUILLET_DAV_PASSWORD. Never from an argument, which every user of the
// machine can read in the process list. Error texts name the file and the
// reason, never any of its content.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::dav {

inline constexpr std::string_view kPasswordVariable = "QUILLET_DAV_PASSWORD";

struct PasswordSource {
  bool ok = false;
  std::string password;  // when ok
  std::string error;     // when not
};

// The first line of `path` (its line end dropped). Refused when the file is
// not a regular file, may be read by its group or others, is empty or is
// larger than a password file can be.
PasswordSource readPasswordFile(const std::string& path);

// The password from --password-file when it is given, else from the
// environment variable (`environmentValue`, nothing when it is not set).
// Refused when neither gives one.
PasswordSource choosePassword(const std::optional<std::string>& passwordFile,
                              const std::optional<std::string>& environmentValue);

// The value of QUILLET_DAV_PASSWORD, nothing when it is not set.
std::optional<std::string> passwordFromEnvironment();

}  // namespace quillet::dav
