// quillet-tool import SOURCE CARDFILE: brings an address book into a card
// file in one transaction and prints the import's summary. SOURCE is a
// .vcf or .csv file, "-" for standard input or another stream such as a
// pipe (vCard or CSV, told by its start), or a vCard folder (every .vcf
// file in it). An import adds and updates cards; it never deletes one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cards/details_file.h"
#include "cards/now.h"
#include "interchange/byte_source.h"
#include "interchange/card_import.h"
#include "interchange/exchange_files.h"
#include "interchange/export_target.h"
#include "interchange/import_file.h"
#include "tables/operation_codes.h"
#include "tables/physical_file.h"
#include "tools/quillet-tool/card_file.h"
#include "tools/quillet-tool/commands.h"
#include "tools/quillet-tool/import_report.h"
#include "tools/quillet-tool/vcard_folder_read.h"

namespace quillet::tool {

namespace {

// Runs `import` on the card file and its details opened for writing, then
// reports.
template <typename Import>
int importInto(const std::string& cardFile, const std::string& source, const LineName& where, Import import) {
  CardFile file(cardFile);
  if (!file.run(tables::kOpenTable, "Can't Open Card File", tables::kModeOpenDenyWrite)) return kFailed;
  cards::DetailsFile details(file.declaration());
  if (!details.open(true).ok()) {
    reportPosted("Can't Open Card Details");
    file.run(tables::kCloseTable, "Can't Close File");
    return kFailed;
  }
  const interchange::ImportOutcome outcome = import(file, details);
  details.release();
  const bool closed = file.run(tables::kCloseTable, "Can't Close File");
  return reportImport(outcome, source, where, closed);
}

// A stream (standard input, a pipe, /dev/stdin), read as it comes; its
// start tells vCard from CSV.
int importStream(int fd, const std::string& source, const std::string& cardFile) {
  interchange::ByteSource in(fd);
  std::string start;
  for (int c; start.size() < interchange::kFormatSniffBytes && (c = in.peek(start.size())) >= 0;)
    start += static_cast<char>(c);
  const interchange::FileFormat format = interchange::formatOf("", start);
  return importInto(cardFile, source, plainLineName, [&](CardFile& file, cards::DetailsFile& details) {
    return interchange::importContacts(in, format, file, details, cards::now());
  });
}

// "-", or a name of what standard input is (/dev/stdin), even a plain file
// the shell redirected it from.
bool isStandardInput(const std::string& path) {
  if (path == interchange::kStandardStream) return true;
  struct stat named {}, in {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &in) == 0 && named.st_dev == in.st_dev &&
         named.st_ino == in.st_ino;
}

int importNamedStream(const std::string& path, const std::string& cardFile) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "quillet-tool: Can't read %s: %s\n", path.c_str(), std::strerror(errno));
    return kFailed;
  }
  const int status = importStream(fd, path, cardFile);
  ::close(fd);
  return status;
}

int importFolder(const std::string& folder, const std::string& cardFile) {
  VCardFolder vcards;
  std::string error;
  if (!vcards.read(folder, error)) {
    std::fprintf(stderr, "quillet-tool: %s\n", error.c_str());
    return kFailed;
  }
  return importInto(cardFile, folder, [&](int line) { return vcards.where(line); }, [&](CardFile& file, cards::DetailsFile& details) {
    return interchange::importText(vcards.text(), interchange::FileFormat::VCard, file, details, cards::now());
  });
}

int importFile(const std::string& path, const std::string& cardFile) {
  const std::optional<interchange::FileFormat> format = interchange::formatOfName(path);
  if (!format) {
    std::fprintf(stderr, "quillet-tool: %s: the name must end in .vcf or .csv (or name a folder of .vcf files)\n",
                 path.c_str());
    return kUsage;
  }
  std::string error;
  interchange::ImportFile input;
  if (!input.open(path, error)) {
    std::fprintf(stderr, "quillet-tool: %s\n", error.c_str());
    return kFailed;
  }
  return importInto(cardFile, path, plainLineName, [&](CardFile& file, cards::DetailsFile& details) {
    return input.import(*format, file, details, cards::now());
  });
}

}  // namespace

int importCommand(const Arguments& args) {
  if (args.size() != 2) {
    std::fputs("usage: quillet-tool import FILE.vcf|FILE.csv|FOLDER|- CARDFILE\n", stderr);
    return kUsage;
  }
  if (isStandardInput(args[0])) return importStream(STDIN_FILENO, "standard input", args[1]);
  std::error_code ec;
  const std::filesystem::file_status kind = std::filesystem::status(args[0], ec);
  if (std::filesystem::is_directory(kind)) return importFolder(args[0], args[1]);
  if (std::filesystem::is_fifo(kind) || std::filesystem::is_character_file(kind))
    return importNamedStream(args[0], args[1]);
  return importFile(args[0], args[1]);
}

}  // namespace quillet::tool
