#include "bench/interchange_level.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

namespace {

using interchange::ExportFormat;
using interchange::FileFormat;

const cards::Stamp kImportMoment{90000, 1};

// A card file opened as the program opens it, closed at the end.
struct OpenCardFile : cards::CardFile {
  explicit OpenCardFile(const std::string& path) : cards::CardFile(path), details(declaration()) {
    open = tableCall(declaration(), tables::kOpenTable, tables::kModeOpenDenyWrite) && details.open(true).ok();
  }
  cards::DetailsFile details;
  bool open = false;
};

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Run {
  double exportSeconds = 0, importSeconds = 0, againSeconds = 0;
  std::size_t bytes = 0;
};

bool measure(const std::string& folder, const std::string& source, ExportFormat format,
             std::size_t cards, Run& run) {
  interchange::ExportOutcome exported;
  {
    OpenCardFile from(source);
    if (!from.open) return false;
    run.exportSeconds = seconds([&] {
      exported = interchange::exportCards(from, from.details, format);
    });
  }
  if (!exported.ok) return std::fprintf(stderr, "export: %s\n", exported.error.c_str()), false;
  run.bytes = exported.text.size();
  const std::string target = folder + (format == ExportFormat::Csv ? "/from-csv.qlt" : "/from-vcf.qlt");
  if (!writeCardFile(target, {})) return false;
  OpenCardFile to(target);
  if (!to.open) return false;
  const FileFormat kind = format == ExportFormat::Csv ? FileFormat::Csv : FileFormat::VCard;
  interchange::ImportOutcome first, again;
  run.importSeconds = seconds([&] {
    first = interchange::importText(exported.text, kind, to, to.details, kImportMoment);
  });
  run.againSeconds = seconds([&] {
    again = interchange::importText(exported.text, kind, to, to.details, kImportMoment);
  });
  if (!first.ok || !again.ok || first.summary.added != int(cards) || again.summary.passedOver != int(cards)) {
    std::fprintf(stderr, "import: %s%s: added %d, passed over %d again\n", first.error.c_str(),
                 again.error.c_str(), first.summary.added, again.summary.passedOver);
    return false;
  }
  return true;
}

// Gives every card of the file at `path` details as an address book's
// import leaves them: a UID, e-mail addresses with their parameters, an
// address, a social profile and, on one card in ten, a 6 KB photo; in one
// transaction with the card file.
bool giveDetails(const std::string& path) {
  OpenCardFile file(path);
  if (!file.open || !file.begin().ok()) return false;
  std::vector<cards::Stamp> stamps;
  if (!file.walk([&](bool header) {
        if (!header) stamps.push_back(file.record().created());
      }).ok())
    return false;
  const std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(6 * 1024, 'Q');
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    cards::CardDetails d;
    d.uid = "urn:uuid:00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
    d.properties = {"EMAIL;TYPE=work;PREF=1:card" + std::to_string(i) + "@example.com",
                    "EMAIL;TYPE=home:card" + std::to_string(i) + "@example.org",
                    "ADR;TYPE=home:;;" + std::to_string(i) + " Main Street;Springfield;;12345;USA",
                    "X-SOCIALPROFILE;TYPE=twitter:https://twitter.com/card" + std::to_string(i)};
    if (i % 10 == 0) d.properties.push_back(photo);
    if (!file.details.put(stamps[i], d).ok()) return false;
  }
  return file.commit().ok();
}

}  // namespace

int runInterchange(const InterchangeOptions& o) {
  const std::string folder = freshFolder(o.dir, "quillet-interchange-bench");
  const std::string source = folder + "/cards.qlt";
  if (!writeCardFile(source, sampleCards(o.cards))) return 1;
  Run vcf, csv, detailed;
  const std::string withDetails = folder + "/detailed.qlt";
  const bool ok = measure(folder, source, ExportFormat::VCard40, o.cards, vcf) &&
                  measure(folder, source, ExportFormat::Csv, o.cards, csv) &&
                  writeCardFile(withDetails, sampleCards(o.cards)) && giveDetails(withDetails) &&
                  measure(folder, withDetails, ExportFormat::VCard40, o.cards, detailed);
  std::filesystem::remove_all(folder);
  if (!ok) return 1;
  std::printf("\ninterchange: %zu sample cards out of a card file and into a new one (one transaction each)\n",
              o.cards);
  std::printf("%-44s %12s %12s %14s\n", "workload (lower is better)", "vCard 4.0", "CSV", "with details");
  auto row = [&](const char* label, double Run::*field) {
    std::printf("%-44s %10.1fms %10.1fms %12.1fms\n", label, vcf.*field * 1000, csv.*field * 1000,
                detailed.*field * 1000);
  };
  row("export in list order", &Run::exportSeconds);
  row("import into a new card file", &Run::importSeconds);
  row("import again, every card matched", &Run::againSeconds);
  std::printf("%-44s %10.2fMB %10.2fMB %12.2fMB\n", "file size", vcf.bytes / 1048576.0, csv.bytes / 1048576.0,
              detailed.bytes / 1048576.0);
  std::printf("%-44s %10.0f/s %23.0f/s\n", "vCards imported per second", o.cards / vcf.importSeconds,
              o.cards / detailed.importSeconds);
  return 0;
}

}  // namespace quillet::bench
