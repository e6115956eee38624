/*
 * Maps a style's name to its PrintStyle by exact, case-sensitive match; other names give nullopt.
 */
#include "runtime/print_job.h"

namespace quillet::runtime {

std::optional<PrintStyle> printStyleNamed(std::string_view name) {
  if (name == "cards") return PrintStyle::Cards;
  if (name == "phones") return PrintStyle::Phones;
  if (name == "labels") return PrintStyle::Labels;
  return std::nullopt;
}

}  // namespace quillet::runtime
