/*
 * Turns an import's outcome into printed text and an exit status. reportImport stops at a failure;
 * otherwise it prints the counts, then the notes, and picks the status last, so a failed close
 * still leaves the full report.
 */
#include "tools/quillet-tool/import_report.h"

#include <cstdio>
#include <cstdlib>

#include "tools/quillet-tool/exit_status.h"

namespace quillet::tool {

namespace {

constexpr std::string_view kLinePrefix = "line ";

// A failure read at a line ("line 12: ...") names it as `where` does.
std::string failureText(const std::string& error, const LineName& where) {
  if (!error.starts_with(kLinePrefix)) return error;
  char* end = nullptr;
  const long line = std::strtol(error.c_str() + kLinePrefix.size(), &end, 10);
  if (end == error.c_str() + kLinePrefix.size() || *end != ':') return error;
  return where(static_cast<int>(line)) + end;
}

// Takes a copy, because the notes are emptied here while reportImport still prints them from the
// original.
void printCounts(interchange::ImportSummary summary) {
  summary.notes.clear();
  summary.moreNotes = 0;
  std::string counts = interchange::summaryText(summary);
  std::erase(counts, '\r');
  std::printf("%s\n", counts.c_str());
}

}  // namespace

std::string plainLineName(int line) { return std::string(kLinePrefix) + std::to_string(line); }

int reportImport(const interchange::ImportOutcome& outcome, const std::string& source, const LineName& where,
                 bool closed) {
  if (!outcome.ok) {
    std::fprintf(stderr, "quillet-tool: %s: %s\n", source.c_str(), failureText(outcome.error, where).c_str());
    return kFailed;
  }
  const interchange::ImportSummary& s = outcome.summary;
  printCounts(s);
  for (const interchange::Problem& note : s.notes)
    std::fprintf(stderr, "quillet-tool: %s: %s: %s\n", source.c_str(), where(note.line).c_str(), note.text.c_str());
  if (s.moreNotes > 0) std::fprintf(stderr, "quillet-tool: %s: ... and %d more\n", source.c_str(), s.moreNotes);
  // A failed close outranks passed-over entries in the status.
  if (!closed) return kFailed;
  return s.faulty > 0 || s.cut > 0 || s.notKept > 0 ? kPassedOver : kDone;
}

}  // namespace quillet::tool
