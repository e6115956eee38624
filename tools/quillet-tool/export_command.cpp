// quillet-tool export CARDFILE OUT|--vdir FOLDER [--vcard3|--csv] [--category NAME]:
// writes the live cards in list order as vCard 4.0 (3.0 with --vcard3) or
// CSV. OUT is a .vcf or .csv file, replaced whole through a file written
// beside it and renamed; or "-" (standard output) or another stream such
// as a pipe, which take vCard 4.0 unless --vcard3 or --csv says otherwise.
// --vdir writes one .vcf file per card into FOLDER.
#include <cstdio>

#include "cards/details_file.h"
#include "interchange/card_export.h"
#include "interchange/exchange_files.h"
#include "interchange/export_target.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"
#include "tables/table_state.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"
#include "tools/quillet-tool/vcard_folder_write.h"

namespace quillet::tool {

namespace {

constexpr const char* kUsageLine =
    "usage: quillet-tool export CARDFILE OUT.vcf|OUT.csv|-|--vdir FOLDER [--vcard3|--csv] [--category NAME]\n";

struct Options {
  std::string cardFile;
  std::string target;
  bool folder = false;  // --vdir: `target` is a folder
  bool vcard3 = false;
  bool csv = false;
  std::optional<std::string> category;
};

bool parseOptions(const Arguments& args, Options& o) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--vcard3")
      o.vcard3 = true;
    else if (args[i] == "--csv")
      o.csv = true;
    else if (args[i] == "--category" && i + 1 < args.size())
      o.category = args[++i];
    else if (args[i] == "--vdir" && i + 1 < args.size())
      o.folder = true, names.push_back(args[++i]);
    else if (args[i].starts_with("--"))
      return false;
    else
      names.push_back(args[i]);
  }
  if (names.size() != 2 || (o.vcard3 && o.csv)) return false;
  o.cardFile = names[0];
  o.target = names[1];
  return true;
}

// The format the target asks for, or nothing (after saying why) when its
// name and the options disagree.
std::optional<interchange::ExportFormat> formatFor(const Options& o) {
  using interchange::ExportFormat;
  if (o.folder && o.csv) {
    std::fputs("quillet-tool: a vCard folder holds vCards: --csv does not go with --vdir\n", stderr);
    return std::nullopt;
  }
  if (!o.folder && !interchange::isStreamTarget(o.target)) {
    const std::optional<interchange::FileFormat> named = interchange::formatOfName(o.target);
    const bool asCsv = named == interchange::FileFormat::Csv;
    if (!named || (asCsv ? o.vcard3 : o.csv)) {
      std::fprintf(stderr,
                   "quillet-tool: %s: the name must end in .vcf or .csv (--vcard3 with .vcf, --csv with .csv)\n",
                   o.target.c_str());
      return std::nullopt;
    }
    if (asCsv) return ExportFormat::Csv;
  }
  return o.csv ? ExportFormat::Csv : o.vcard3 ? ExportFormat::VCard30 : ExportFormat::VCard40;
}

bool writeFolder(const Options& o, const interchange::ExportOutcome& outcome, const std::string& cardPath,
                 std::string& error) {
  FolderExport written;
  if (!writeVCardFolder(o.target, outcome.text, cardPath, written, error)) return false;
  std::printf("Cards Exported: %d\nFiles Written: %d\nFiles Unchanged: %d\nFiles Removed: %d\n", outcome.exported,
              written.written, written.unchanged, written.removed);
  for (const std::string& name : written.kept)
    std::fprintf(stderr, "quillet-tool: %s/%s: kept: its card is gone, but the file was changed since it was written\n",
                 o.target.c_str(), name.c_str());
  return true;
}

}  // namespace

int exportCommand(const Arguments& args) {
  Options o;
  if (!parseOptions(args, o)) {
    std::fputs(kUsageLine, stderr);
    return kUsage;
  }
  const std::optional<interchange::ExportFormat> format = formatFor(o);
  if (!format) return kUsage;
  CardFile file(o.cardFile);
  if (!file.openForReading("Can't Open Card File")) return kFailed;
  const std::string cardPath = tables::findTableState(file.declaration())->fileName;
  cards::DetailsFile details(file.declaration());
  if (!details.open(false).ok()) {
    reportPosted("Can't Open Card Details");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  // A folder is written from the whole text; a file or stream as it is made.
  const interchange::ExportChoice choice{o.category, std::nullopt};
  interchange::ExportOutcome outcome =
      o.folder ? interchange::exportCards(file, details, *format, choice)
               : interchange::exportToFile(file, details, *format, choice, o.target, cardPath);
  details.release();
  const bool closed = file.run(tables::kCloseTable, "Can't Close File");
  std::string error = outcome.error;
  if (outcome.ok && o.folder) outcome.ok = writeFolder(o, outcome, cardPath, error);
  if (!outcome.ok) {
    std::fprintf(stderr, "quillet-tool: %s\n", error.c_str());
    return kFailed;
  }
  // The summary goes with the other messages when the cards take standard output.
  if (!o.folder) std::fprintf(interchange::isStandardOutput(o.target) ? stderr : stdout, "Cards Exported: %d\n",
                              outcome.exported);
  return closed ? kDone : kFailed;
}

}  // namespace quillet::tool
