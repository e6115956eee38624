// Upper-casing of names by the program's case table (char_settings.h).
#pragma once

#include <string>
#include <string_view>

namespace quillet::tables {

std::string upperCase(std::string_view text);

}  // namespace quillet::tables
