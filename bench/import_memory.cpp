/*
 * Generates large address books one at a time and imports each into an empty card file in a child
 * process, then prints size, peak memory, time and outcome. The parent writes the input, waits for
 * the child's measurement and deletes the input before the next workload. An import that is
 * refused with a message still counts as a completed run; only a child whose measurement is not ok
 * makes the result 1.
 */
#include "bench/import_memory.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/child_run.h"
#include "bench/sample_card_file.h"
#include "cards/card_file.h"
#include "cards/details_file.h"
#include "interchange/exchange_files.h"
#include "interchange/import_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tables/table_operation.h"

namespace quillet::bench {

namespace {

using interchange::FileFormat;

struct Workload {
  const char* label;
  const char* file;
  FileFormat format;
  std::size_t cards;
  std::size_t addressLimit;  // bytes; 0 for none
  void (*write)(std::ofstream& out, std::size_t cards);
};

// "Last Name" and one short name a row, as in the report of the fault.
void oneFieldRows(std::ofstream& out, std::size_t cards) {
  out << "Last Name\r\n";
  char row[32];
  for (std::size_t i = 0; i < cards; ++i) {
    // The remainder keeps the number at seven digits, so each row is exactly 10 bytes and fits the
    // buffer: 1000000 cards give 10000000 bytes after the heading.
    const int n = std::snprintf(row, sizeof row, "N%07zu\r\n", i % 10000000);
    out.write(row, n);
  }
}

// Three bytes a row: the most rows the size limit lets in.
void shortestRows(std::ofstream& out, std::size_t cards) {
  out << "Last Name\n";
  std::string rows;
  for (std::size_t i = 0; i < 100000; ++i) rows += "ab\n";
  // Writes whole blocks of 100000 rows, so the card count should be a multiple of that; a
  // remainder would be dropped. 40000000 cards are 400 blocks, or 120 MB.
  for (std::size_t i = 0; i < cards / 100000; ++i) out << rows;
}

// Cards with every usual field filled.
void fullVCards(std::ofstream& out, std::size_t cards) {
  for (std::size_t i = 0; i < cards; ++i) {
    out << "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lastname" << i << ";Firstname;;;\r\nFN:Firstname Lastname" << i
        << "\r\nORG:Company " << i % 997 << "\r\nTEL;TYPE=work:+1 555 010 " << i % 10000
        << "\r\nTEL;TYPE=cell:+1 555 020 " << i % 10000 << "\r\nEMAIL:first.last" << i
        << "@example.com\r\nCATEGORIES:Work\r\nNOTE:Met at the fair in spring\\, talked about the order.\r\n"
           "END:VCARD\r\n";
  }
}

Measurement importInChild(const std::string& folder, const Workload& w) {
  return inChild([&] {
    Measurement m;
    // The limit is set inside the child, before any file is opened, so it covers the entire import
    // and leaves the parent and the other workloads unaffected.
    if (w.addressLimit != 0) {
      const rlimit limit{w.addressLimit, w.addressLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) return m.fail("setrlimit failed"), m;
    }
    const std::string cardFile = folder + "/import.qlt";
    if (!writeCardFile(cardFile, {})) return m.fail("no card file"), m;
    cards::CardFile file(cardFile);
    if (!tableCall(file.declaration(), tables::kOpenTable, tables::kModeOpenDenyWrite)) return m.fail("no open"), m;
    cards::DetailsFile details(file.declaration());
    if (!details.open(true).ok()) return m.fail("no details"), m;
    interchange::ImportFile input;
    std::string error;
    if (!input.open(folder + "/" + w.file, error)) return m.fail(error), m;
    // Only the import call is timed; creating the card file and opening the input come before the
    // clock starts.
    const auto start = std::chrono::steady_clock::now();
    const interchange::ImportOutcome out = input.import(w.format, file, details, {90000, 1});
    m.seconds[0] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both files are released before the size on disk is read, the details first, as they were set
    // up on the card file's declaration.
    details.release();
    file.release();
    m.diskBytes = std::filesystem::file_size(cardFile);
    // Set whether or not the import succeeded: a refusal is a valid outcome here. The error text
    // then serves as the outcome column, cut to the size of its buffer.
    m.ok = true;
    std::snprintf(m.error, sizeof m.error, "%s",
                  out.ok ? ("imported " + std::to_string(out.summary.added) + " cards").c_str()
                         : ("refused: " + out.error).c_str());
    return m;
  });
}

}  // namespace

int runImportMemory(const ImportMemoryOptions& o) {
  const Workload workloads[] = {
      {"1M one-field CSV rows", "rows-1m.csv", FileFormat::Csv, 1000000, 0, oneFieldRows},
      {"4M one-field CSV rows", "rows-4m.csv", FileFormat::Csv, 4000000, 0, oneFieldRows},
      {"300k full vCards", "full-300k.vcf", FileFormat::VCard, 300000, 0, fullVCards},
      {"40M 3-byte CSV rows, 4 GB address limit", "rows-40m.csv", FileFormat::Csv, 40000000, std::size_t{4} << 30,
       shortestRows},
  };
  const std::string folder = freshFolder(o.dir, "quillet-import-memory-bench");
  std::printf("\nimport memory: address books imported into a new card file in one transaction, each in a process "
              "of its own\n");
  std::printf("%-42s %9s %10s %9s %9s %9s  %s\n", "workload", "file MB", "peak MB", "B/card", "seconds",
              "card MB", "outcome");
  int result = 0;
  for (const Workload& w : workloads) {
    const std::string input = folder + "/" + w.file;
    {
      // The inner block closes the stream, so all rows are written out before the file size is
      // taken and the child opens the file.
      std::ofstream out(input, std::ios::binary);
      w.write(out, w.cards);
    }
    const double fileMb = static_cast<double>(std::filesystem::file_size(input)) / (1 << 20);
    const Measurement m = importInChild(folder, w);
    std::filesystem::remove(input);
    // A failed workload gets a short row with its message, and the remaining ones still run.
    if (!m.ok) {
      std::printf("%-42s %9.1f  %s\n", w.label, fileMb, m.error);
      result = 1;
      continue;
    }
    std::printf("%-42s %9.1f %10.1f %9.0f %9.2f %9.1f  %s\n", w.label, fileMb, m.peakBytes / (1 << 20),
                m.peakBytes / static_cast<double>(w.cards), m.seconds[0],
                static_cast<double>(m.diskBytes) / (1 << 20), m.error);
  }
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace quillet::bench
