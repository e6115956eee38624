// The format of an address book file; writing an export through a temporary
// file: the card file in use is never the target, and a failed write leaves
// the earlier file whole.
#include "interchange/exchange_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillet::interchange {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() : path(fs::temp_directory_path() / ("quillet-exchange-files-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::size_t entries() const { return std::distance(fs::directory_iterator(path), fs::directory_iterator()); }
  fs::path path;
};

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name decides; a name that says neither leaves it to the file's first
// kilobyte.
TEST(ExchangeFiles, TheFormatComesFromTheNameElseFromTheStart) {
  const std::string last = std::string(kFormatSniffBytes - 11, 'x') + "BEGIN:VCARD";  // ends at the limit
  const std::string late = std::string(kFormatSniffBytes - 10, 'x') + "BEGIN:VCARD";
  struct Case {
    const char* path;
    std::string text;
    FileFormat format;
  } cases[] = {
      {"book.csv", "BEGIN:VCARD\r\n", FileFormat::Csv},
      {"book.VCF", "Name,Phone\r\n", FileFormat::VCard},
      {"book.vcard", "", FileFormat::VCard},
      {"book.txt", "\xEF\xBB\xBF" "begin:vCard\r\n", FileFormat::VCard},
      {"book", "Name,Phone\r\nBEGIN:VCARD\r\n", FileFormat::VCard},
      {"book", last, FileFormat::VCard},
      {"book", late, FileFormat::Csv},
      {"book", "Name,Phone\r\n", FileFormat::Csv},
      {"book", "", FileFormat::Csv},
  };
  for (const Case& c : cases) EXPECT_EQ(formatOf(c.path, c.text), c.format) << c.path << " " << c.text.substr(0, 20);
}

TEST(ExchangeFiles, TheCardFileInUseIsNeverTheTarget) {
  Folder dir;
  const std::string cards = dir.file("cards.qlt");
  std::ofstream(cards) << "card file";
  fs::create_symlink(cards, dir.file("link.vcf"));
  fs::create_directories(dir.path / "sub");
  for (const std::string& target : {cards, dir.file("link.vcf"), dir.file("sub/../cards.qlt")}) {
    std::string error;
    EXPECT_FALSE(writeFileInPlace(target, "BEGIN:VCARD", cards, error)) << target;
    EXPECT_EQ(error, refusedTarget(target));
  }
  EXPECT_EQ(bytes(cards), "card file");
}

TEST(ExchangeFiles, AReplacedFileKeepsItsModeAndAFailedWriteKeepsTheFile) {
  Folder dir;
  const std::string out = dir.file("out.vcf");
  std::string error;
  ASSERT_TRUE(writeFileInPlace(out, "first", dir.file("cards.qlt"), error)) << error;
  ::chmod(out.c_str(), 0600);  // a private address book stays private
  ASSERT_TRUE(writeFileInPlace(out, "second", dir.file("cards.qlt"), error)) << error;
  EXPECT_EQ(bytes(out), "second");
  struct stat st{};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A write the disk refuses (here: past the process's file size limit).
  rlimit was{};
  ::getrlimit(RLIMIT_FSIZE, &was);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool written = writeFileInPlace(out, std::string(5000, 'x'), dir.file("cards.qlt"), error);
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("Can't write " + out), std::string::npos) << error;
  EXPECT_EQ(bytes(out), "second");
  EXPECT_EQ(dir.entries(), 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace quillet::interchange
