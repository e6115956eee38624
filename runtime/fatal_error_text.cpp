/*
 * Builds the message of the fatal error box; a code 47 without a text of its own would read "Error
 * 47".
 */
#include "runtime/fatal_error_text.h"

#include "resources/error_texts.h"

namespace quillet::runtime {

std::string fatalErrorText(std::optional<int> code, std::string_view extra) {
  if (!code) return std::string(extra);
  auto text = resources::errorText(*code);
  std::string out = text ? std::string(*text) : "Error " + std::to_string(*code);
  out += " : ";
  out += extra;
  return out;
}

}  // namespace quillet::runtime
