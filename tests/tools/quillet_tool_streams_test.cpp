// quillet-tool's exit statuses and where its words go: the summary on
// standard output, notes and failures on standard error; "-" for standard
// input and output; and no file made anywhere but where it was named.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/tools/support/ksftool_runner.h"

namespace {

using quillet::tools_test::readFile;
using quillet::tools_test::RunResult;
using quillet::tools_test::runTool;
using quillet::tools_test::Scratch;

constexpr const char* kTwoCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Lovelace\r\nN:Lovelace;Ada;;;\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alan Turing\r\nN:Turing;Alan;;;\r\nEND:VCARD\r\n";
constexpr const char* kCounts2 = "Cards Read: 2\nAdded: 2\nUpdated: 0\nPassed Over: 0\nCut: 0\n";

class QuilletToolStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", dir.file("").c_str(), 1);
    ASSERT_EQ(tool({"new", file("cards.qlt")}).status, 0);
  }
  RunResult tool(const std::vector<std::string>& args, const std::string& input = "") {
    return runTool("quillet-tool", args, input);
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  void write(const std::string& name, const std::string& text) { std::ofstream(file(name), std::ios::binary) << text; }

  Scratch dir;
};

// 0 done, 1 failed, 2 usage, 3 done with entries passed over or cut; only
// the counts go to standard output.
TEST_F(QuilletToolStreams, ImportStatusesAndMessages) {
  write("good.vcf", kTwoCards);
  write("partly.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:nobody\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Grace Hopper\r\nN:Hopper;Grace;;;\r\nEND:VCARD\r\n");
  write("photo.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Photo\r\nN:Photo;Ann;;;\r\n"
                     "PHOTO;ENCODING=b;TYPE=JPEG:\xff\xfe\r\nEND:VCARD\r\n");
  write("broken.vcf", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\nnot a card\r\n");
  write("long.csv", "Last Name,First Name\r\nLovelace," + std::string(300, 'a') + "\r\n");
  const struct {
    std::string source;
    int status;
    std::string out;    // exactly
    std::string error;  // held in standard error; empty: standard error is empty
  } cases[] = {
      {"good.vcf", 0, kCounts2, ""},
      // The card file's own cards again, none newer: passed over, but nothing is wrong.
      {"ours.vcf", 0, "Cards Read: 2\nAdded: 0\nUpdated: 0\nPassed Over: 2\nCut: 0\n", ""},
      {"partly.vcf", 3, "Cards Read: 2\nAdded: 1\nUpdated: 0\nPassed Over: 1\nCut: 0\n",
       "partly.vcf: line 1: passed over: no name and no company"},
      {"long.csv", 3, "Cards Read: 1\nAdded: 1\nUpdated: 0\nPassed Over: 0\nCut: 1\n", "line 2: Lovelace, aaaa"},
      {"photo.vcf", 3, "Cards Read: 1\nAdded: 1\nUpdated: 0\nPassed Over: 0\nCut: 0\n",
       "photo.vcf: line 1: Photo, Ann: PHOTO (not text) not kept"},
      {"broken.vcf", 1, "", "broken.vcf: line 4: text outside a vCard"},
  };
  for (const auto& c : cases) {
    if (c.source == "ours.vcf") ASSERT_EQ(tool({"export", file("cards.qlt"), file("ours.vcf")}).status, 0);
    const RunResult r = tool({"import", file(c.source), file("cards.qlt")});
    EXPECT_EQ(r.status, c.status) << c.source << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.source;
    if (c.error.empty())
      EXPECT_EQ(r.err, "") << c.source;
    else
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.source << "\n" << r.err;
  }
}

TEST_F(QuilletToolStreams, EveryCommandGivesTheUsageStatus) {
  const std::vector<std::vector<std::string>> lines = {
      {"new"},
      {"sample", file("cards.qlt"), "many"},
      {"list"},
      {"check", file("cards.qlt"), file("cards.qlt")},
      {"export-changes", file("cards.qlt")},
      {"export-changes", file("cards.qlt"), "-"},
      {"import-changes", file("cards.qlt"), "-"},
      {"last-export", file("cards.qlt"), "--set", "yesterday"},
      {"import", "-"},
      {"export", file("cards.qlt"), "-", "--csv", "--vcard3"},
      {"export", file("cards.qlt"), file("out.vcf"), "--csv"},
      {"export", file("cards.qlt"), "--vdir", file("folder"), "--csv"},
      {"query"},
      {"no-such-command"},
  };
  const auto names = [&] {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(file(""))) out.insert(e.path().filename().string());
    return out;
  };
  const std::set<std::string> before = names();
  for (const std::vector<std::string>& args : lines) {
    const RunResult r = tool(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args.back() : "");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  EXPECT_EQ(names(), before);  // nothing made
}

// "-" reads standard input, vCard or CSV told by its start, and writes
// standard output, the summary then going to standard error.
TEST_F(QuilletToolStreams, StandardInputAndOutput) {
  RunResult in = tool({"import", "-", file("cards.qlt")}, kTwoCards);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, kCounts2);
  in = tool({"import", "-", file("cards.qlt")}, "Last Name,First Name\r\nHopper,Grace\r\n");
  EXPECT_EQ(in.out, "Cards Read: 1\nAdded: 1\nUpdated: 0\nPassed Over: 0\nCut: 0\n") << in.err;
  // A stream under a name of its own is read the same way.
  in = tool({"import", "/dev/stdin", file("cards.qlt")}, "Last Name,First Name\r\nHamilton,Margaret\r\n");
  EXPECT_EQ(in.out, "Cards Read: 1\nAdded: 1\nUpdated: 0\nPassed Over: 0\nCut: 0\n") << in.err;

  ASSERT_EQ(tool({"export", file("cards.qlt"), file("all.vcf")}).status, 0);
  ASSERT_EQ(tool({"export", file("cards.qlt"), file("all.csv")}).status, 0);
  const struct {
    std::vector<std::string> options;
    std::string sameAs;
  } cases[] = {{{}, "all.vcf"}, {{"--csv"}, "all.csv"}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export", file("cards.qlt"), "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult out = tool(args);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, readFile(file(c.sameAs)));
    EXPECT_EQ(out.err, "Cards Exported: 4\n");
  }
  // /dev/stdout is standard output under another name: written straight.
  const RunResult named = tool({"export", file("cards.qlt"), "/dev/stdout"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, readFile(file("all.vcf")));
}

// An export makes a file only where it is named and only in a folder for
// files: a name in /dev or /proc is refused, a stream is written straight.
TEST_F(QuilletToolStreams, NoFileIsMadeOutsideItsFolder) {
  ASSERT_EQ(tool({"import", "-", file("cards.qlt")}, kTwoCards).status, 0);
  for (const std::string target : {"/dev/stdout.vcf", "/dev/quillet-test.csv", "/proc/self/cards.vcf"}) {
    const RunResult r = tool({"export", file("cards.qlt"), target});
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_NE(r.err.find("Can't create " + target), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  const RunResult null = tool({"export", file("cards.qlt"), "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_EQ(null.out, "Cards Exported: 2\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // A named pipe is written straight: what its reader gets is the export.
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = readFile(file("pipe")); });
  const RunResult toPipe = tool({"export", file("cards.qlt"), file("pipe"), "--csv"});
  if (toPipe.status != 0) ::close(::open(file("pipe").c_str(), O_WRONLY | O_NONBLOCK));  // the reader's end
  reader.join();
  EXPECT_EQ(toPipe.status, 0) << toPipe.err;
  ASSERT_EQ(tool({"export", file("cards.qlt"), file("all.csv")}).status, 0);
  EXPECT_EQ(piped, readFile(file("all.csv")));
  EXPECT_TRUE(std::filesystem::is_fifo(file("pipe")));

  const RunResult folder = tool({"export", file("cards.qlt"), "--vdir", "/dev/quillet-test-cards"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_FALSE(std::filesystem::exists("/dev/quillet-test-cards"));
}

}  // namespace
