// quillet-tool export CARDFILE OUT.vcf|OUT.csv [--vcard3] [--category NAME]:
// writes the live cards in list order as vCard 4.0 (3.0 with --vcard3) or
// CSV, through a temporary file renamed into place.
#include <cstdio>

#include "cards/details_file.h"
#include "interchange/card_export.h"
#include "interchange/exchange_files.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"

namespace quillet::tool {

namespace {

constexpr const char* kUsage =
    "usage: quillet-tool export CARDFILE OUT.vcf|OUT.csv [--vcard3] [--category NAME]\n";

struct Options {
  bool vcard3 = false;
  std::optional<std::string> category;
};

bool parseOptions(const std::vector<std::string>& args, Options& o) {
  if (args.size() < 2) return false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--vcard3")
      o.vcard3 = true;
    else if (args[i] == "--category" && i + 1 < args.size())
      o.category = args[++i];
    else
      return false;
  }
  return true;
}

}  // namespace

int exportCommand(const std::vector<std::string>& args) {
  Options o;
  if (!parseOptions(args, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::optional<interchange::FileFormat> kind = interchange::formatOfName(args[1]);
  if (!kind || (o.vcard3 && kind == interchange::FileFormat::Csv)) {
    std::fprintf(stderr, "quillet-tool: %s: the name must end in .vcf or .csv (--vcard3 with .vcf)\n",
                 args[1].c_str());
    return 2;
  }
  const interchange::ExportFormat format = kind == interchange::FileFormat::Csv ? interchange::ExportFormat::Csv
                                           : o.vcard3 ? interchange::ExportFormat::VCard30
                                                      : interchange::ExportFormat::VCard40;
  CardFile file(args[0]);
  if (!file.openForReading("Can't Open Card File")) return 1;
  const std::string cardPath = tables::findTableState(file.declaration())->fileName;
  cards::DetailsFile details(file.declaration());
  if (!details.open(false).ok()) {
    reportPosted("Can't Open Card Details");
    return 1;
  }
  interchange::ExportOutcome outcome = interchange::exportCards(file, details, format, {o.category, std::nullopt});
  details.release();
  const bool closed = file.run(tables::kCloseTable, "Can't Close File");
  std::string error = outcome.error;
  if (outcome.ok && !interchange::writeFileInPlace(args[1], outcome.text, cardPath, error)) outcome.ok = false;
  if (!outcome.ok) {
    std::fprintf(stderr, "quillet-tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("Cards Exported: %d\n", outcome.exported);
  return closed ? 0 : 1;
}

}  // namespace quillet::tool
