// Every program's command-line conventions: --help and --version on
// standard output with status 0, a wrong command line on standard error
// with the usage and status 2. Help and version need no display: those
// cases run with a Qt platform that does not exist, so a program that
// started Qt for them would fail.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "cli/version.h"
#include "tests/tools/support/ksftool_runner.h"

namespace quillet::tools_test {
namespace {

enum class Stream { Out, Err };

struct Case {
  std::string program;
  std::vector<std::string> args;
  int status;
  Stream stream;         // where the text goes; the other stream stays empty
  std::string expected;  // text found at the start of that stream
};

// The program's help file, as its --help prints it.
std::string helpFile(const std::string& program) {
  const std::string folder = program == "quillet" ? "app/main" : "tools/" + program;
  return readFile(std::string(QUILLET_SOURCE_DIR) + "/" + folder + "/help.txt");
}

std::string versionLine(const std::string& program) {
  return program + " (Quillet) " + std::string(cli::releaseVersion()) + "\n";
}

void expectCase(const Case& c) {
  const std::string what = c.program + " " + (c.args.empty() ? "(nothing)" : c.args[0]);
  const RunResult r = runTool(c.program, c.args);
  EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
  const std::string& text = c.stream == Stream::Out ? r.out : r.err;
  EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << what << "\n" << text;
  if (c.stream == Stream::Out) {
    EXPECT_EQ(r.err, "") << what;
  } else {
    EXPECT_EQ(r.out, "") << what;
    EXPECT_NE(text.find("usage: " + c.program + " "), std::string::npos) << what << ": no usage\n" << text;
  }
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    platform_ = platform != nullptr ? platform : "";
  }
  void TearDown() override { setenv("QT_QPA_PLATFORM", platform_.c_str(), 1); }

  std::string platform_;
};

TEST_F(CommandLineTest, HelpAndVersionPrintOnStandardOutputWithoutADisplay) {
  setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
  for (const std::string program : {"quillet", "quillet-tool", "ksftool"}) {
    const std::string help = helpFile(program);
    ASSERT_FALSE(help.empty()) << program;
    for (const Case& c : std::vector<Case>{
             {program, {"--help"}, 0, Stream::Out, help},
             {program, {"-h"}, 0, Stream::Out, help},
             {program, {"--version"}, 0, Stream::Out, versionLine(program)},
         })
      expectCase(c);
    EXPECT_EQ(runTool(program, {"--help"}).out, help) << program << ": the whole help file and nothing else";
  }
  // Help that could not be written is no success.
  const int full = std::system(("\"" + std::string(QUILLET_BIN_DIR) + "/quillet-tool\" --help > /dev/full").c_str());
  EXPECT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 1) << full;
  for (const Case& c : std::vector<Case>{
           // After a command the help is still the help.
           {"quillet-tool", {"list", "--help"}, 0, Stream::Out, helpFile("quillet-tool")},
           {"ksftool", {"dump", "--version"}, 0, Stream::Out, versionLine("ksftool")},
           {"quillet", {"cards.qlt", "--version"}, 0, Stream::Out, versionLine("quillet")},
           {"quillet-play", {"--help"}, 0, Stream::Out, "quillet-play - "},
           {"quillet-play", {"--version"}, 0, Stream::Out, versionLine("quillet-play")},
       })
    expectCase(c);
}

TEST_F(CommandLineTest, UsageErrorsExitTwoWithTheUsageOnStandardError) {
  for (const Case& c : std::vector<Case>{
           {"quillet", {"--bogus"}, 2, Stream::Err, "quillet: unknown option --bogus\n"},
           {"quillet", {"a.qlt", "b.qlt"}, 2, Stream::Err, "quillet: one card file at a time\n"},
           {"quillet-tool", {}, 2, Stream::Err, "quillet-tool: no command given\n"},
           {"quillet-tool", {"frob"}, 2, Stream::Err, "quillet-tool: unknown command \"frob\"\n"},
           // "--" ends the options: what follows is no request for help.
           {"quillet-tool", {"--", "--help"}, 2, Stream::Err, "quillet-tool: unknown command \"--\"\n"},
           {"quillet-tool", {"list"}, 2, Stream::Err, "usage: quillet-tool list FILE\n"},
           {"ksftool", {}, 2, Stream::Err, "ksftool: no command given\n"},
           {"ksftool", {"frob"}, 2, Stream::Err, "ksftool: unknown command \"frob\"\n"},
           {"ksftool", {"dump", "a.ksf", "b.ksf"}, 2, Stream::Err, "ksftool: one file at a time\n"},
           {"ksftool", {"dump", "--mode", "42", "a.ksf"}, 2, Stream::Err, "ksftool: bad option --mode\n"},
           {"ksftool", {"apply"}, 2, Stream::Err, "ksftool: no file given\n"},
           {"quillet-play", {}, 2, Stream::Err, "quillet-play: no script given\n"},
           {"quillet-play", {"a.play", "b.play"}, 2, Stream::Err, "quillet-play: one script at a time\n"},
           {"quillet-play", {"--bogus"}, 2, Stream::Err, "quillet-play: unknown option --bogus\n"},
       })
    expectCase(c);
}

}  // namespace
}  // namespace quillet::tools_test
