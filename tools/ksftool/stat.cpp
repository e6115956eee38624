// ksftool stat: header fields, regions, tree shape, records and log state.
#include <cinttypes>
#include <cstdio>

#include "storage/file_header.h"
#include "storage/format.h"
#include "storage/disk_file.h"
#include "storage/storage_file.h"
#include "tools/ksftool/commands.h"
#include "tools/ksftool/file_check.h"
#include "tools/ksftool/options.h"
#include "tools/ksftool/reading.h"

namespace quillet::ksftool {

namespace {

void printHeader(const storage::StorageFile& file) {
  const storage::FileHeader& h = file.header;
  const storage::IdBytes id = h.idCounter();
  std::printf("change counter  %" PRIu32 "\n", h.changeCounter());
  std::printf("root page       %" PRId32 "\n", h.rootPage());
  std::printf("id counter      %s\n", toHex(id).c_str());
  std::printf("data end        %" PRIu32 "\n", storage::dataEnd(h));
  if (file.redirects.empty()) {
    std::printf("log             clean (start = end = %" PRIu32 ")\n", h.logStart());
  } else {
    std::printf("log             pending, %zu entries from %" PRIu32 " to %" PRIu32
                " (committed; read through the log)\n",
                file.redirects.size(), h.logStart(), h.logEnd());
  }
  std::printf("regions\n");
  for (int k = 1; k <= storage::kMaxPageBlocks; ++k) {
    const std::uint32_t start = h.regionStart(k);
    const std::uint32_t end = h.regionEnd(k);
    if (start == end) continue;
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
  TreeFigures figures;
  const std::string fault = checkFile(file, figures);
  std::printf("tree height     %d\n", figures.height);
  for (std::size_t level = 0; level < figures.pagesPerLevel.size(); ++level)
    std::printf("  level %zu  %" PRIu64 " pages\n", level, figures.pagesPerLevel[level]);
  std::printf("records         %" PRIu64 " (%" PRIu64 " bytes of keys and data)\n", figures.records,
              figures.recordBytes);
  if (!fault.empty()) std::printf("fault           %s\n", fault.c_str());
  storage::closeStorageFile(file);
  return fault.empty() ? 0 : 1;
}

}  // namespace quillet::ksftool
