// Input lines for `ksftool apply` in the tool's tests.
#pragma once

#include <cstddef>
#include <string>

namespace quillet::tools_test {

std::string hexOf(const std::string& bytes);
std::string putLine(const std::string& key, const std::string& data);
std::string delLine(const std::string& key);
// Bytes that run-length coding cannot shrink, so a record fills its page.
std::string noise(std::size_t n, unsigned seed);

}  // namespace quillet::tools_test
