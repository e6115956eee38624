// ksftool apply|dump|check|stat: see the usage text below.
#include <cstdio>
#include <cstring>
#include <span>

#include "tools/ksftool/commands.h"

namespace {

const char kUsage[] =
    "usage: ksftool apply [--mode HEX] [--password P] [--tcf PATH] [--crash-after-writes N]\n"
    "                     [--drop-unsynced SEED] [--fail-write N] [--hold-open SECONDS]\n"
    "                     [--lock-wait SECONDS] FILE...\n"
    "         reads 'put KEYHEX DATAHEX', 'del KEYHEX', 'file I' and 'flush' lines from stdin\n"
    "       ksftool dump [--password P] FILE\n"
    "       ksftool check [--password P] FILE\n"
    "       ksftool stat [--password P] FILE\n"
    "       --password-file F reads the password from the first line of F instead\n"
    "       (a password given on the command line is visible in the process list)\n";

}  // namespace

// Exit status 2 means the command line was not understood: no command word, or an unknown one, in
// both cases after the usage text went to stderr. Otherwise the status is whatever the chosen
// command returns.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // argc is at least 2 here, so the count cannot go below zero. For "ksftool stat a.dat" argc is 3
  // and the span holds the single word "a.dat"; with no further words it is empty.
  const std::span<char* const> rest(argv + 2, static_cast<std::size_t>(argc - 2));
  const char* command = argv[1];
  if (std::strcmp(command, "apply") == 0) return quillet::ksftool::runApply(rest);
  if (std::strcmp(command, "dump") == 0) return quillet::ksftool::runDump(rest);
  if (std::strcmp(command, "check") == 0) return quillet::ksftool::runCheck(rest);
  if (std::strcmp(command, "stat") == 0) return quillet::ksftool::runStat(rest);
  std::fputs(kUsage, stderr);
  return 2;
}
