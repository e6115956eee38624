// What a sync did, or, for a dry run, would do: counts per direction and
// the cards to name (conflicts, clock problems, resources that are no card).
#pragma once

#include <string>
#include <vector>

namespace quillet::sync {

struct SyncSummary {
  int pulledNew = 0;
  int pulledChanged = 0;
  int deletedHere = 0;
  int pushedNew = 0;
  int pushedChanged = 0;
  int deletedOnServer = 0;
  // "Name: the server's version kept, this card file's is its older version"
  // and the other way round, one per card changed on both sides.
  std::vector<std::string> conflicts;
  // Cards whose REV is more than a day ahead of this machine's clock.
  std::vector<std::string> clockProblems;
  // Resources that are no card ("name.vcf: why"), left on the server.
  std::vector<std::string> passedOver;
  // Cards whose write the server refused ("Name (name.vcf): its answer"):
  // they stay as they are on both sides and are sent again next time.
  std::vector<std::string> refused;
  // A dry run's steps, one line each ("pull new a.vcf", "push changed Ames").
  std::vector<std::string> planned;

  bool changedAnything() const {
    return pulledNew + pulledChanged + deletedHere + pushedNew + pushedChanged + deletedOnServer > 0 ||
           !conflicts.empty();
  }
};

// The summary as the message box and the tool show it: one count per line,
// then the cards named.
std::string summaryText(const SyncSummary& summary, bool dryRun);

}  // namespace quillet::sync
