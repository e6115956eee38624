#include "sync/sync_summary.h"

namespace quillet::sync {
namespace {

void section(std::string& text, const char* heading, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  text += heading;
  text += ":\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
}

}  // namespace

std::string summaryText(const SyncSummary& s, bool dryRun) {
  std::string text;
  if (dryRun) {
    section(text, "Would do", s.planned);
    if (s.planned.empty()) text += "Nothing to do: both sides are in step.\n";
    section(text, "Not cards", s.passedOver);
    return text;
  }
  text += "From the server: added " + std::to_string(s.pulledNew) + ", changed " + std::to_string(s.pulledChanged) +
          ", deleted " + std::to_string(s.deletedHere) + "\n";
  text += "To the server: added " + std::to_string(s.pushedNew) + ", changed " + std::to_string(s.pushedChanged) +
          ", deleted " + std::to_string(s.deletedOnServer) + "\n";
  section(text, "Changed on both sides", s.conflicts);
  section(text, "Clock problems (a REV more than a day ahead)", s.clockProblems);
  section(text, "Not cards, left on the server", s.passedOver);
  section(text, "Refused by the server, sent again next time", s.refused);
  return text;
}

}  // namespace quillet::sync
