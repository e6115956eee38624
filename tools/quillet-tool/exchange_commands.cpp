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
#include "interchange/export_target.h"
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
  return kUsage;
}

// A change file is a card file of its own, made and read through the
// engine: it cannot be a stream.
bool namesAStream(const std::string& changeFile) {
  if (changeFile != interchange::kStandardStream) return false;
  std::fputs("quillet-tool: a change file is a card file of its own and cannot be standard input or output: "
             "name a file\n", stderr);
  return true;
}

}  // namespace

int exportChangesCommand(const Arguments& args) {
  constexpr const char* kUsageLine = "export-changes CARDFILE CHANGEFILE [--category NAME] [--force]";
  std::vector<std::string> names;
  std::optional<std::string> category;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") force = true;
    else if (args[i] == "--category" && i + 1 < args.size()) category = args[++i];
    else if (args[i].starts_with("--")) return usage(kUsageLine);
    else names.push_back(args[i]);
  }
  if (names.size() != 2) return usage(kUsageLine);
  if (namesAStream(names[1])) return kUsage;
  // A change file named without an extension is made as NAME.qlt.
  names[1] = cards::NameToMake(names[1]);
  Exchange x(names[0], names[1]);
  cards::ExchangeFiles files = x.files();
  // The same file is refused by the export itself, with its own message.
  if (!force && fileExists(names[1]) && !cards::SameFile(files.changeFile, files.cardFile)) {
    std::fprintf(stderr, "quillet-tool: %s exists; not replaced without --force\n", names[1].c_str());
    return kFailed;
  }
  if (!x.card.run(tables::kOpenTable, "Can't Open File", tables::kModeOpenDenyWrite) || !x.openDetails()) return kFailed;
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
  return closed && header && !x.failed ? kDone : kFailed;
}

int importChangesCommand(const Arguments& args) {
  if (args.size() != 2) return usage("import-changes CARDFILE CHANGEFILE");
  if (namesAStream(args[1])) return kUsage;
  Exchange x(args[0], args[1]);
  if (!x.card.run(tables::kOpenTable, "Can't Open File", tables::kModeOpenDenyWrite) || !x.openDetails()) return kFailed;
  cards::ExchangeFiles files = x.files();
  cards::ImportResult result = cards::ImportChanges(files, x.report());
  if (result.opened) printLines(cards::SummaryLines(result));
  x.details.release();
  bool closed = x.card.run(tables::kCloseTable, "Can't Close File");
  return closed && !x.failed ? kDone : kFailed;
}

int lastExportCommand(const Arguments& args) {
  constexpr const char* kUsageLine = "last-export CARDFILE [--set \"YYYY-MM-DD HH:MM:SS\"]";
  std::optional<cards::Stamp> wanted;
  if (args.size() == 3 && args[1] == "--set") {
    wanted = parseStamp(args[2]);
    if (!wanted) {
      std::fprintf(stderr, "quillet-tool: \"%s\" is no date and time of the form YYYY-MM-DD HH:MM:SS\n",
                   args[2].c_str());
      return kUsage;
    }
  } else if (args.size() != 1) {
    return usage(kUsageLine);
  }
  Exchange x(args[0], "");
  if (!x.card.run(tables::kOpenTable, "Can't Open File",
                  wanted ? tables::kModeOpenDenyWrite : tables::kModeReadDenyNone))
    return kFailed;
  std::optional<int32_t> header = cards::ReadHeaderRecord(x.card.declaration(), x.report());
  if (header && wanted) cards::SetLastExportStamp(x.card.declaration(), x.card.record(), *header, *wanted, x.report());
  if (header && !x.failed) std::printf("%s\n", stampText(x.card.record().changed()).c_str());
  bool closed = x.card.run(tables::kCloseTable, "Can't Close File");
  return closed && header && !x.failed ? kDone : kFailed;
}

}  // namespace quillet::tool
