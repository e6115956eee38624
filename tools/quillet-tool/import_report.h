// What an import tells: the summary's counts on standard output, each note
// (an entry passed over, a value cut) and a failure on standard error, and
// the exit status: done, failed, or done with entries passed over or cut.
#pragma once

#include <functional>
#include <string>

#include "interchange/card_import.h"

namespace quillet::tool {

// Names a line of the imported text: "line 12", "anna.vcf line 3".
using LineName = std::function<std::string(int line)>;

std::string plainLineName(int line);

// Prints the outcome of importing `source` and answers the exit status;
// `closed` is false when the card file could not be closed after it.
int reportImport(const interchange::ImportOutcome& outcome, const std::string& source, const LineName& where,
                 bool closed);

}  // namespace quillet::tool
