// ksftool: a shell on keyed page files built on the storage engine alone.
// Every change goes through the engine's own operations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet::ksftool {

// Each answers the process exit status.
int runApply(std::span<char* const> args);
int runDump(std::span<char* const> args);
int runCheck(std::span<char* const> args);
int runStat(std::span<char* const> args);

// Lower-case hex of the bytes.
std::string toHex(std::span<const std::uint8_t> bytes);
// False when `text` is not an even number of hex digits.
bool fromHex(const std::string& text, std::vector<std::uint8_t>& out);

// "error 5 (Access Denied)" for a code the engine reports.
std::string describeError(int code);

}  // namespace quillet::ksftool
