/*
 * Measures the round trip of cards through exchange files: export from a card file, import into an
 * empty one, and a second import in which every card should be recognised. This is done for vCard,
 * for CSV and for vCard with details, and each side runs in a child process that hands its figures
 * back as a Measurement. The exported files stay in the folder until the end, because the peer
 * programs then import those same files for comparison. A failure in our own steps ends the run
 * with 1, while a missing or failing peer costs only its row.
 */
#include "bench/interchange_level.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/program_peer.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "interchange/card_export.h"
#include "interchange/card_import.h"
#include "interchange/exchange_files.h"
#include "interchange/import_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"

namespace quillet::bench {

namespace {

using interchange::ExportFormat;
using interchange::FileFormat;

// Both imports use this one fixed stamp, so the clock has no influence on what they store.
const cards::Stamp kImportMoment{90000, 1};

// A card file opened as the program opens it, closed at the end.
struct OpenCardFile : cards::CardFile {
  // The base class is constructed before the members, so declaration() can already be handed to
  // details here.
  explicit OpenCardFile(const std::string& path) : cards::CardFile(path), details(declaration()) {
    // The details are opened only if the table opened. Callers must check open before using the
    // file, since the constructor reports failure in no other way.
    open = tableCall(declaration(), tables::kOpenTable, tables::kModeOpenDenyWrite) && details.open(true).ok();
  }
  cards::DetailsFile details;
  bool open = false;
};

struct Run {
  double exportSeconds = 0, importSeconds = 0, againSeconds = 0;
  double exportPeak = 0, importPeak = 0, againPeak = 0;  // growth of the resident set, bytes
  std::size_t bytes = 0;
};

// Exports the card file `source` to `file`, then imports that file into a
// new card file and again into the same one; each side in a process of its
// own, so that its peak memory is its own.
bool measure(const std::string& folder, const std::string& source, ExportFormat format, const std::string& file,
             std::size_t cards, Run& run) {
  // The lambda runs in the child, so changes it makes to captured variables do not reach the
  // parent. Whatever is needed later has to travel in the returned Measurement, which is why run
  // is filled in afterwards.
  const Measurement out = inChild([&] {
    Measurement m;
    OpenCardFile from(source);
    if (!from.open) return m.fail("no source"), m;
    interchange::ExportOutcome exported;
    bool ok = true;
    m.run(0, ok, [&] {
      exported = interchange::exportToFile(from, from.details, format, {}, file, source);
      return exported.ok;
    });
    m.ok = ok;
    if (!ok) m.fail("export: " + exported.error);
    return m;
  });
  if (!out.ok) return std::fprintf(stderr, "%s\n", out.error), false;
  run.exportSeconds = out.seconds[0];
  run.exportPeak = out.workPeakBytes[0];
  // The export file itself is on disk and visible to both processes, so the parent can read its
  // size directly.
  run.bytes = std::filesystem::file_size(file);

  // The run with details is also a vCard run and uses the same target name as the plain one, so
  // the target has to be removed after each measurement.
  const std::string target = folder + (format == ExportFormat::Csv ? "/from-csv.qlt" : "/from-vcf.qlt");
  const Measurement in = inChild([&] {
    Measurement m;
    if (!writeCardFile(target, {})) return m.fail("no card file"), m;
    OpenCardFile to(target);
    if (!to.open) return m.fail("no target"), m;
    const FileFormat kind = format == ExportFormat::Csv ? FileFormat::Csv : FileFormat::VCard;
    interchange::ImportOutcome first, again;
    // Opens the input afresh for each import, so opening the file is included in both times.
    const auto importOnce = [&](interchange::ImportOutcome& outcome) {
      interchange::ImportFile input;
      std::string error;
      if (!input.open(file, error)) return m.fail(error), false;
      outcome = input.import(kind, to, to.details, kImportMoment);
      return outcome.ok;
    };
    bool ok = true;
    m.run(0, ok, [&] { return importOnce(first); });
    // Goes into the same target as the first import, so it meets the cards that were just added.
    m.run(1, ok, [&] { return importOnce(again); });
    // Speed counts only if the result is right: with 10000 cards the first import must add 10000
    // and the second must pass over 10000. A single card missing from either count fails the
    // measurement.
    if (!ok || first.summary.added != int(cards) || again.summary.passedOver != int(cards))
      return m.fail("import: " + first.error + again.error + ": added " + std::to_string(first.summary.added) +
                    ", passed over " + std::to_string(again.summary.passedOver) + " again"),
             m;
    m.ok = true;
    return m;
  });
  // Removed before the result is checked, so a failed import does not leave its target behind.
  std::filesystem::remove(target);
  if (!in.ok) return std::fprintf(stderr, "%s\n", in.error), false;
  run.importSeconds = in.seconds[0];
  run.importPeak = in.workPeakBytes[0];
  // Slot 0 holds the first import and slot 1 the repeated one, matching the numbers passed to
  // run() in the child.
  run.againSeconds = in.seconds[1];
  run.againPeak = in.workPeakBytes[1];
  return true;
}

// A peer program's import of one of the exported files into a new file
// `output` (removed before each round), printed with Quillet's import of
// the same file against it.
void printPeer(const char* label, const std::vector<std::string>& argv, const std::string& output, double ours) {
  // Both the peer and the time program must be on the path. If one is missing, the row says so and
  // the benchmark goes on.
  for (const std::string& program : {argv[0], std::string("time")})
    if (!onPath(program)) {
      std::printf("%-44s %s not installed\n", label, program.c_str());
      return;
    }
  std::vector<double> times, peaks;
  for (int round = 0; round < 3; ++round) {
    // Without this, a later round would find the output of the previous one and no longer import
    // into a new file.
    std::filesystem::remove(output);
    const std::optional<ProgramRun> r = runProgram(argv);
    if (!r) {
      std::printf("%-44s failed\n", label);
      return;
    }
    times.push_back(r->seconds);
    peaks.push_back(r->peakBytes);
  }
  // After sorting, index 1 of the three values is the median. Times and peaks are sorted
  // separately, so the two printed values may come from different rounds. Times of 0.30, 0.20 and
  // 0.25 s give 0.25 s, and 0.5 s for ours then prints as 2.00x, meaning ours took twice as long.
  std::sort(times.begin(), times.end());
  std::sort(peaks.begin(), peaks.end());
  std::printf("%-44s %10.1fms %8.1fMB   Quillet %.2fx\n", label, times[1] * 1000, peaks[1] / 1048576.0,
              ours / times[1]);
}

// Gives every card of the file at `path` details as an address book's
// import leaves them: a UID, e-mail addresses with their parameters, an
// address, a social profile and, on one card in ten, a 6 KB photo; in one
// transaction with the card file.
bool giveDetails(const std::string& path) {
  OpenCardFile file(path);
  if (!file.open || !file.begin().ok()) return false;
  // The creation stamps are collected first and the details written after the walk has ended, so
  // nothing is stored while the file is being walked. The stamp is the key under which a card's
  // details are put.
  std::vector<cards::Stamp> stamps;
  if (!file.walk([&](bool header) {
        if (!header) stamps.push_back(file.record().created());
      }).ok())
    return false;
  const std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + std::string(6 * 1024, 'Q');
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    cards::CardDetails d;
    // Adding the index to a 12-digit base keeps the last group of the UUID at 12 digits and unique
    // per card: card 42 ends in 100000000042.
    d.uid = "urn:uuid:00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
    d.properties = {"EMAIL;TYPE=work;PREF=1:card" + std::to_string(i) + "@example.com",
                    "EMAIL;TYPE=home:card" + std::to_string(i) + "@example.org",
                    "ADR;TYPE=home:;;" + std::to_string(i) + " Main Street;Springfield;;12345;USA",
                    "X-SOCIALPROFILE;TYPE=twitter:https://twitter.com/card" + std::to_string(i)};
    if (i % 10 == 0) d.properties.push_back(photo);
    if (!file.details.put(stamps[i], d).ok()) return false;
  }
  // Details become part of the file only through this commit; the earlier returns leave the
  // transaction uncommitted.
  return file.commit().ok();
}

}  // namespace

int runInterchange(const InterchangeOptions& o) {
  // Absolute, for the peers (abook takes a relative file as its own folder's).
  const std::string folder = std::filesystem::absolute(freshFolder(o.dir, "quillet-interchange-bench")).string();
  const std::string source = folder + "/cards.qlt";
  if (!writeCardFile(source, sampleCards(o.cards))) return 1;
  Run vcf, csv, detailed;
  const std::string withDetails = folder + "/detailed.qlt";
  const std::string vcfFile = folder + "/cards.vcf", csvFile = folder + "/cards.csv";
  // The chain stops at the first failure. Its order matters: the file with details must be written
  // and filled before the last measurement exports it.
  const bool ok = measure(folder, source, ExportFormat::VCard40, vcfFile, o.cards, vcf) &&
                  measure(folder, source, ExportFormat::Csv, csvFile, o.cards, csv) &&
                  writeCardFile(withDetails, sampleCards(o.cards)) && giveDetails(withDetails) &&
                  measure(folder, withDetails, ExportFormat::VCard40, folder + "/detailed.vcf", o.cards, detailed);
  if (!ok) {
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::printf("\ninterchange: %zu sample cards out of a card file into a file, and into a new one (one transaction "
              "each); peak: growth of the resident set\n",
              o.cards);
  std::printf("%-44s %12s %10s %12s %10s %14s %10s\n", "workload (lower is better)", "vCard 4.0", "peak", "CSV",
              "peak", "with details", "peak");
  // Takes the fields as member pointers, so one format serves all three runs and their columns
  // cannot drift apart between rows.
  auto row = [&](const char* label, double Run::*time, double Run::*peak) {
    std::printf("%-44s %10.1fms %8.1fMB %10.1fms %8.1fMB %12.1fms %8.1fMB\n", label, vcf.*time * 1000,
                vcf.*peak / 1048576.0, csv.*time * 1000, csv.*peak / 1048576.0, detailed.*time * 1000,
                detailed.*peak / 1048576.0);
  };
  row("export in list order, to its file", &Run::exportSeconds, &Run::exportPeak);
  row("import into a new card file", &Run::importSeconds, &Run::importPeak);
  row("import again, every card matched", &Run::againSeconds, &Run::againPeak);
  std::printf("%-44s %10.2fMB %21.2fMB %21.2fMB\n", "file size", vcf.bytes / 1048576.0, csv.bytes / 1048576.0,
              detailed.bytes / 1048576.0);
  // Uses the first import only: 10000 cards in 0.5 s give 20000/s.
  std::printf("%-44s %10.0f/s %43.0f/s\n", "vCards imported per second", o.cards / vcf.importSeconds,
              o.cards / detailed.importSeconds);
  std::printf("peers importing the same files (medians of 3; peak: the whole process)\n");
  const std::string abookFile = folder + "/abook.out", database = folder + "/sqlite.db";
  // The peers are compared with our import into a new card file, not with the repeated one, since
  // they also start without an output file.
  printPeer("abook --convert of the vCard 4.0 file",
            {"abook", "--convert", "--informat", "vcard", "--infile", vcfFile, "--outformat", "abook", "--outfile",
             abookFile},
            abookFile, vcf.importSeconds);
  printPeer("sqlite3 .import of the CSV file (new table)",
            {"sqlite3", database, ".mode csv", ".import " + csvFile + " cards"}, database, csv.importSeconds);
  // Must stay after the peers, which read the exported files from this folder.
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace quillet::bench
