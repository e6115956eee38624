// ksftool stat: header fields, regions, tree shape, records and log state.
#include <cinttypes>
#include <cstdio>

#include "storage/format.h"
#include "storage/os/disk_file.h"
#include "storage/page/file_header.h"
#include "storage/page/record_node.h"
#include "storage/storage_file.h"
#include "storage/tree/tree_check.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/options.h"
#include "tools/ksftool/reading.h"

namespace quillet::ksftool {

namespace {

// Reads only the header and the log state already in memory, so it can print before the tree is
// checked.
void printHeader(const storage::StorageFile& file) {
  const storage::FileHeader& h = file.header;
  const storage::IdBytes id = h.idCounter();
  std::printf("change counter  %" PRIu32 "\n", h.changeCounter());
  std::printf("root page       %" PRId32 "\n", h.rootPage());
  std::printf("id counter      %s\n", toHex(id).c_str());
  std::printf("data end        %" PRIu32 "\n", storage::dataEnd(h));
  // Loaded redirects are what tell a committed log from an unfinished one. They are tested first
  // because the start and end positions alone could not separate the two pending cases.
  if (!file.log.redirects.empty()) {
    std::printf("log             pending, %zu entries from %" PRIu32 " to %" PRIu32
                ": committed, shown through the log\n",
                file.log.redirects.size(), h.logStart(), h.logEnd());
  } else if (h.logStart() != h.logEnd()) {
    std::printf("log             pending from %" PRIu32 " to %" PRIu32
                ": an unfinished commit, not shown\n", h.logStart(), h.logEnd());
  } else {
    std::printf("log             clean (start = end = %" PRIu32 ")\n", h.logStart());
  }
  std::printf("regions\n");
  // Classes count from 1, and the class number is also the divisor for the page count below, so it
  // can never be 0.
  for (int k = 1; k <= storage::kMaxPageBlocks; ++k) {
    const std::uint32_t start = h.regionStart(k);
    const std::uint32_t end = h.regionEnd(k);
    if (start == end) continue;
    // A page of class k takes k units of the region: [10, 22) in class 3 is 12 / 3 = 4 pages.
    std::printf("  class %2d  [%" PRIu32 ", %" PRIu32 ")  %" PRIu32 " pages\n", k, start, end,
                (end - start) / static_cast<std::uint32_t>(k));
  }
}

}  // namespace

int runStat(std::span<char* const> args) {
  Options options;
  storage::StorageFile file;
  if (const int status = openFromArgs(args, options, file); status != 0) return status;
  printHeader(file);
  storage::TreeStats stats;
  // An empty string means the tree passed. The figures are printed in either case, followed by the
  // fault if there is one.
  const std::string fault = storage::checkRecordTree(file, &stats);
  std::uint64_t bytes = 0;
  // The tree is walked only when the check found no fault; otherwise the byte figure stays 0. The
  // walk begins after the empty-key record, so that record adds nothing to the sum.
  if (fault.empty()) forEachRecord(file, [&](const storage::RecordNode& r) { bytes += r.totalLength; });
  std::printf("tree height     %zu\n", stats.height);
  std::printf("pages           %zu\n", stats.pages);
  std::printf("records         %zu (%" PRIu64 " bytes of keys and data)\n", stats.records, bytes);
  if (!fault.empty()) std::printf("fault           %s\n", fault.c_str());
  storage::closeStorageFile(file);
  // A faulty tree ends with status 1, as does a file that cannot be opened, so scripts can test
  // the status without reading the output.
  return fault.empty() ? 0 : 1;
}

}  // namespace quillet::ksftool
