// quillet-tool import FILE.vcf|FILE.csv CARDFILE: brings an address book
// into a card file in one transaction and prints the import's summary.
#include <cstdio>

#include "interchange/card_import.h"
#include "interchange/exchange_files.h"
#include "interchange/import_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "cards/details_file.h"
#include "cards/now.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

int importCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fputs("usage: quillet-tool import FILE.vcf|FILE.csv CARDFILE\n", stderr);
    return 2;
  }
  const std::optional<interchange::FileFormat> format = interchange::formatOfName(args[0]);
  if (!format) {
    std::fprintf(stderr, "quillet-tool: %s: the name must end in .vcf or .csv\n", args[0].c_str());
    return 2;
  }
  std::string error;
  interchange::ImportFile input;
  if (!input.open(args[0], error)) {
    std::fprintf(stderr, "quillet-tool: %s\n", error.c_str());
    return 1;
  }
  CardFile file(args[1]);
  if (!file.run(tables::kOpenTable, "Can't Open Card File", tables::kModeOpenDenyWrite)) return 1;
  cards::DetailsFile details(file.declaration());
  if (!details.open(true).ok()) {
    reportPosted("Can't Open Card Details");
    return 1;
  }
  interchange::ImportOutcome outcome = input.import(*format, file, details, cards::now());
  details.release();
  const bool closed = file.run(tables::kCloseTable, "Can't Close File");
  if (!outcome.ok) {
    std::fprintf(stderr, "quillet-tool: %s: %s\n", args[0].c_str(), outcome.error.c_str());
    return 1;
  }
  std::string summary = interchange::summaryText(outcome.summary);
  for (std::size_t at; (at = summary.find('\r')) != std::string::npos;) summary.erase(at, 1);
  std::printf("%s\n", summary.c_str());
  return closed ? 0 : 1;
}

}  // namespace quillet::tool
