// The change exchange from the command line, for scheduled synchronisation:
//   quillet-tool export-changes CARDFILE CHANGEFILE [--category NAME] [--force]
//   quillet-tool import-changes CARDFILE CHANGEFILE
//   quillet-tool last-export CARDFILE [--set "YYYY-MM-DD HH:MM:SS"]
// They run the program's own export and import and print the same counts.
// An export narrowed by --category leaves the last export stamp as it was.
// A card file another program has open is refused by its open (32) before
// anything is written.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cards/change_exchange.h"
#include "cards/card_file_names.h"
#include "cards/details_file.h"
#include "cards/now.h"
#include "tables/file_names.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"
#include "tools/quillet-tool/stamp_text.h"

namespace quillet::tool {

namespace {

// The card file open for the exchange, and the change file.
struct Exchange {
  Exchange(const std::string& cardPath, const std::string& changePath)
      : card(cardPath), change(changePath, cards::FileKind::Change) {}

  cards::ExchangeFiles files() {
    return {card.declaration(), card.record(), change.declaration(), change.record(), &details};
  }
  // The card file's details, once the card file is open.
  bool openDetails() {
    details.attach(card.declaration());
    if (details.open(true).ok()) return true;
    reportPosted("Can't Open Card Details");
    return false;
  }

  // Prints each failure; the command then ends with status 1.
  cards::ExchangeReport report() {
    return [this](const cards::ExchangeFailure& f) {
      reportFailure(f.message, f.code, f.text);
      failed = true;
    };
  }

  CardFile card;
  CardFile change;
  cards::DetailsFile details;
  bool failed = false;
};

void printLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

bool fileExists(const std::string& name) {
  std::string path;
  return tables::completeFileName(tables::splitTableName(tables::clipName(name)).file, path) == 0 &&
         std::filesystem::exists(path);
}

int usage(const char* text) {
  std::fprintf(stderr, "usage: quillet-tool %s\n", text);
  return 2;
}

}  // namespace

int exportChangesCommand(const std::vector<std::string>& args) {
  constexpr const char* kUsage = "export-changes CARDFILE CHANGEFILE [--category NAME] [--force]";
  std::vector<std::string> names;
  std::optional<std::string> category;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") force = true;
    else if (args[i] == "--category" && i + 1 < args.size()) category = args[++i];
    else if (args[i].starts_with("--")) return usage(kUsage);
    else names.push_back(args[i]);
  }
  if (names.size() != 2) return usage(kUsage);
  // A change file named without an extension is made as NAME.qlt.
  names[1] = cards::NameToMake(names[1]);
  Exchange x(names[0], names[1]);
  cards::ExchangeFiles files = x.files();
  // The same file is refused by the export itself, with its own message.
  if (!force && fileExists(names[1]) && !cards::SameFile(files.changeFile, files.cardFile)) {
    std::fprintf(stderr, "quillet-tool: %s exists; not replaced without --force\n", names[1].c_str());
    return 1;
  }
  if (!x.card.run(tables::kOpenTable, "Can't Open File", tables::kModeOpenDenyWrite) || !x.openDetails()) return 1;
  std::optional<int32_t> header = cards::ReadHeaderRecord(files.cardFile, x.report());
  if (header) {
    cards::Stamp lastExport = x.card.record().changed();
    cards::ExportResult result = cards::ExportChanges(files, lastExport, category, cards::now(), x.report());
    if (result.complete) {
      printLines(cards::SummaryLines(result));
      cards::MoveStampPastExport(files.cardFile, files.card, *header, result, cards::now(), x.report(), &x.details);
    }
  }
  x.details.release();
  bool closed = x.card.run(tables::kCloseTable, "Can't Close File");
  return closed && header && !x.failed ? 0 : 1;
}

int importChangesCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage("import-changes CARDFILE CHANGEFILE");
  Exchange x(args[0], args[1]);
  if (!x.card.run(tables::kOpenTable, "Can't Open File", tables::kModeOpenDenyWrite) || !x.openDetails()) return 1;
  cards::ExchangeFiles files = x.files();
  cards::ImportResult result = cards::ImportChanges(files, x.report());
  if (result.opened) printLines(cards::SummaryLines(result));
  x.details.release();
  bool closed = x.card.run(tables::kCloseTable, "Can't Close File");
  return closed && !x.failed ? 0 : 1;
}

int lastExportCommand(const std::vector<std::string>& args) {
  constexpr const char* kUsage = "last-export CARDFILE [--set \"YYYY-MM-DD HH:MM:SS\"]";
  std::optional<cards::Stamp> wanted;
  if (args.size() == 3 && args[1] == "--set") {
    wanted = parseStamp(args[2]);
    if (!wanted) {
      std::fprintf(stderr, "quillet-tool: \"%s\" is no date and time of the form YYYY-MM-DD HH:MM:SS\n",
                   args[2].c_str());
      return 2;
    }
  } else if (args.size() != 1) {
    return usage(kUsage);
  }
  Exchange x(args[0], "");
  if (!x.card.run(tables::kOpenTable, "Can't Open File",
                  wanted ? tables::kModeOpenDenyWrite : tables::kModeReadDenyNone))
    return 1;
  std::optional<int32_t> header = cards::ReadHeaderRecord(x.card.declaration(), x.report());
  if (header && wanted) cards::SetLastExportStamp(x.card.declaration(), x.card.record(), *header, *wanted, x.report());
  if (header && !x.failed) std::printf("%s\n", stampText(x.card.record().changed()).c_str());
  bool closed = x.card.run(tables::kCloseTable, "Can't Close File");
  return closed && header && !x.failed ? 0 : 1;
}

}  // namespace quillet::tool
