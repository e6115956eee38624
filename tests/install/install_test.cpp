// `cmake --install` of this build gives a program the desktop and the shell
// can offer: the programs (ksftool off the PATH), a valid desktop entry and
// AppStream metainfo, the card files' type, the icon theme's icons, the
// help pages, the man pages and quillet-tool's shell completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "cli/help_text.h"
#include "cli/version.h"

namespace {

namespace fs = std::filesystem;

// Runs `command`, its output kept in `output`; true when it succeeded.
bool run(const std::string& command, std::string& output) {
  // Cleared first, so a string reused for several commands holds just the latest one's text, and
  // is empty when popen fails.
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The wait status is 0 only for a normal exit with code 0, so a program the shell can't find
  // (exit 127) or one killed by a signal counts as a failure too.
  return pclose(pipe) == 0;
}

// A file that can't be opened gives an empty string and no error; the searches for expected text
// in the tests then fail in its place.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One install serves the whole suite: SetUpTestSuite runs it once into a folder named by the
// process id, the tests only look at the result, and TearDownTestSuite removes it.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = fs::temp_directory_path() / ("quillet-install-" + std::to_string(getpid()));
    // Process ids come round again, and files left by a killed run could satisfy the checks below.
    fs::remove_all(prefix_);
    std::string output;
    installed_ = run("cmake --install \"" QUILLET_BUILD_DIR "\" --prefix \"" + prefix_.string() + "\"", output);
    if (!installed_) std::fprintf(stderr, "%s\n", output.c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }
  // A fatal failure here keeps the test body from running, so a failed install is not reported as
  // a long list of missing files.
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

  static inline fs::path prefix_;
  static inline bool installed_ = false;
};

TEST_F(InstallTest, ProgramsIconsAndHelpAreInPlace) {
  for (const char* program : {"quillet", "quillet-tool"}) {
    fs::path path = prefix_ / "bin" / program;
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_TRUE(fs::exists(prefix_ / "share/icons/hicolor" / folder / "apps/org.example.quillet.png")) << size;
  }
  const std::string svg = readFile(prefix_ / "share/icons/hicolor/scalable/apps/org.example.quillet.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_TRUE(fs::exists(prefix_ / "share/doc/quillet/help/contents.html"));
  const std::string mime = readFile(prefix_ / "share/mime/packages/org.example.quillet.xml");
  EXPECT_NE(mime.find("application/x-quillet-cards"), std::string::npos);
  EXPECT_NE(mime.find("*.qlt"), std::string::npos);
}

TEST_F(InstallTest, DesktopEntryAndMetainfoValidate) {
  const fs::path entry = prefix_ / "share/applications/org.example.quillet.desktop";
  const fs::path metainfo = prefix_ / "share/metainfo/org.example.quillet.metainfo.xml";
  const std::string text = readFile(entry);
  // A vCard opened with the program is offered for import.
  for (const char* line : {"MimeType=application/x-quillet-cards;text/vcard;", "StartupWMClass=Quillet", "Icon=org.example.quillet",
                           "Exec=quillet %f"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  std::string output;
  // Both tools come with the setup (Debian packages desktop-file-utils and appstream).
  EXPECT_TRUE(run("desktop-file-validate \"" + entry.string() + "\"", output)) << output;
  EXPECT_TRUE(output.empty()) << output;

  const std::string info = readFile(metainfo);
  EXPECT_NE(info.find("<project_license>MIT</project_license>"), std::string::npos);
  EXPECT_NE(info.find("<update_contact>"), std::string::npos);
  EXPECT_EQ(info.find("ksftool"), std::string::npos) << "a developer's tool is not offered to users";
  // The newest release is the one every program reports.
  const std::string release = "<release version=\"" + std::string(quillet::cli::releaseVersion()) + "\"";
  EXPECT_NE(info.find(release), std::string::npos) << info;
  EXPECT_TRUE(run("\"" + (prefix_ / "bin/quillet-tool").string() + "\" --version", output));
  EXPECT_EQ(output.substr(0, output.find('\n')), "quillet-tool (Quillet) " + std::string(quillet::cli::releaseVersion()));
  if (!run("command -v appstreamcli", output)) GTEST_SKIP() << "appstreamcli is not installed (scripts/setup.sh installs it)";
  EXPECT_TRUE(run("appstreamcli validate --pedantic --no-net \"" + metainfo.string() + "\"", output)) << output;
}

// The installed type, as the desktop reads it once update-mime-database has
// built the prefix's database: card files by name (both extensions) and by
// their storage mark under any other name; a text file is no card file by
// its content. A card file's details file, of the same storage format, is
// of its own type by its glob.
TEST_F(InstallTest, CardFilesAreTypedByNameAndByTheirMark) {
  std::string output;
  if (!run("command -v update-mime-database && command -v gio", output))
    GTEST_SKIP() << "update-mime-database or gio is not installed (scripts/setup.sh installs them)";
  const fs::path share = prefix_ / "share";
  fs::create_directories(share / "mime/packages");
  ASSERT_TRUE(run("update-mime-database \"" + (share / "mime").string() + "\"", output)) << output;
  const fs::path folder = prefix_ / "typed";
  fs::create_directories(folder);
  const fs::path card = folder / "cards.qlt";
  ASSERT_TRUE(run("\"" + (prefix_ / "bin/quillet-tool").string() + "\" new \"" + card.string() + "\"", output)) << output;
  // The mark the magic rule reads: bytes 14 to 17 of a card file's header.
  EXPECT_EQ(readFile(card).substr(14, 4), "kEsT");
  // New made cards.qlt-details beside it, of the same format.
  EXPECT_EQ(readFile(folder / "cards.qlt-details").substr(14, 4), "kEsT");
  for (const char* name : {"OLD.KSF", "contacts", "cards.copy"}) fs::copy_file(card, folder / name);
  std::ofstream(folder / "notes.txt") << "not a card file\n";
  std::ofstream(folder / "notes") << "not a card file\n";
  const struct {
    const char* name;
    const char* type;
  } cases[] = {{"cards.qlt", "application/x-quillet-cards"},  {"OLD.KSF", "application/x-quillet-cards"},
               {"contacts", "application/x-quillet-cards"},   {"cards.copy", "application/x-quillet-cards"},
               {"cards.qlt-details", "application/x-quillet-details"}, {"notes", "text/plain"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(run("XDG_DATA_HOME=\"" + share.string() + "\" XDG_DATA_DIRS=\"" + share.string() +
                        ":/usr/share\" gio info -a standard::content-type \"" + (folder / c.name).string() + "\"",
                    output))
        << output;
    EXPECT_NE(output.find("standard::content-type: " + std::string(c.type) + "\n"), std::string::npos)
        << c.name << ": " << output;
  }
}

TEST_F(InstallTest, KsftoolIsKeptOffThePathAndTheLicenceIsInstalled) {
  EXPECT_FALSE(fs::exists(prefix_ / "bin/ksftool"));
  const fs::path ksftool = prefix_ / "libexec/quillet/ksftool";
  ASSERT_TRUE(fs::exists(ksftool));
  std::string output;
  EXPECT_TRUE(run("\"" + ksftool.string() + "\" --version", output)) << output;
  EXPECT_TRUE(output.starts_with("ksftool (Quillet) ")) << output;
  const std::string licence = readFile(prefix_ / "share/doc/quillet/LICENSE");
  EXPECT_TRUE(licence.starts_with("MIT License\n")) << licence;
  EXPECT_NE(licence.find("the Quillet developers"), std::string::npos);
}

// The program's --help text, read.
quillet::cli::HelpText installedHelp(const fs::path& program) {
  std::string text, error;
  quillet::cli::HelpText help;
  EXPECT_TRUE(run("\"" + program.string() + "\" --help", text)) << text;
  EXPECT_TRUE(quillet::cli::parseHelpText(text, help, error)) << error;
  return help;
}

// Every run of blanks and line breaks as one blank.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

TEST_F(InstallTest, ManPagesRenderTheHelpTextOfEachProgram) {
  for (const fs::path& program : {prefix_ / "bin/quillet", prefix_ / "bin/quillet-tool",
                                  prefix_ / "libexec/quillet/ksftool"}) {
    const fs::path page = prefix_ / "share/man/man1" / (program.filename().string() + ".1");
    ASSERT_TRUE(fs::exists(page)) << page;
    std::string output;
    // groff -ww warns of every macro or escape it does not know.
    EXPECT_TRUE(run("groff -man -ww -z \"" + page.string() + "\"", output)) << output;
    EXPECT_EQ(output, "") << page;
    ASSERT_TRUE(run("MANWIDTH=200 man -l \"" + page.string() + "\"", output)) << output;
    const std::string shown = oneLine(output);
    const quillet::cli::HelpText help = installedHelp(program);
    EXPECT_NE(shown.find("NAME " + help.name + " - " + help.summary), std::string::npos) << shown;
    EXPECT_NE(shown.find("Quillet " + std::string(quillet::cli::releaseVersion())), std::string::npos) << shown;
    for (const std::string& usage : help.usage) EXPECT_NE(shown.find(oneLine(usage)), std::string::npos) << usage;
    for (const quillet::cli::HelpSection& section : help.sections) {
      for (const quillet::cli::HelpBlock& block : section.blocks) {
        if (block.term.empty()) continue;
        EXPECT_NE(shown.find(oneLine(block.term)), std::string::npos) << block.term;
      }
    }
  }
}

// The commands quillet-tool's help lists: the first word of each term under
// "Commands".
std::set<std::string> helpCommands(const quillet::cli::HelpText& help) {
  std::set<std::string> commands;
  for (const quillet::cli::HelpSection& section : help.sections)
    if (section.heading == "Commands")
      for (const quillet::cli::HelpBlock& block : section.blocks) commands.insert(block.term.substr(0, block.term.find(' ')));
  return commands;
}

std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

class CompletionTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    folder_ = prefix_ / ("completion-" + std::to_string(getpid()));
    fs::create_directories(folder_ / "sub");
    for (const char* name : {"a.qlt", "OLD.KSF", "book.vcf", "BOOK.CSV", "notes.txt"}) std::ofstream(folder_ / name);
  }

  // What bash completes after `line` (which ends where the cursor is), run
  // in a folder holding a card file, an old card file, two address books,
  // a text file and a subfolder.
  std::string bashCompletes(const std::string& line) {
    const fs::path script = prefix_ / "share/bash-completion/completions/quillet-tool";
    std::string output;
    EXPECT_TRUE(run("cd \"" + folder_.string() + "\" && bash --norc -c 'source \"" + script.string() +
                        "\"; read -ra COMP_WORDS <<<\"$0\"; [[ $0 == *\" \" ]] && COMP_WORDS+=(\"\"); "
                        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quillet_tool; echo \"${COMPREPLY[*]}\"' '" +
                        line + "'",
                    output))
        << output;
    return output;
  }

  // zsh's completion run with its helpers stubbed to print what they were
  // given: the commands offered, or the argument specs of one command.
  std::string zshCompletes(const std::string& words, int current) {
    const fs::path folder = prefix_ / "share/zsh/site-functions";
    std::string output;
    EXPECT_TRUE(run("zsh -fc 'fpath=(\"" + folder.string() + "\" $fpath); autoload -Uz _quillet-tool; "
                    "_describe() { print -l -- \"${(@P)${@[-1]}}\" }; _arguments() { print -rl -- \"$@\" }; "
                    "_message() { print -r -- \"$@\" }; words=(" + words + "); CURRENT=" + std::to_string(current) +
                        "; _quillet-tool'",
                    output))
        << output;
    return output;
  }

  fs::path folder_;
};

TEST_F(CompletionTest, BashOffersTheHelpsCommandsAndTheFilesThatFit) {
  const std::set<std::string> commands = helpCommands(installedHelp(prefix_ / "bin/quillet-tool"));
  ASSERT_GE(commands.size(), 9u);
  std::set<std::string> offered = commands;
  offered.insert({"--help", "--version"});
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool ")), offered);
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool list ")), (std::set<std::string>{"a.qlt", "OLD.KSF", "sub"}));
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool import ")), (std::set<std::string>{"book.vcf", "BOOK.CSV", "sub"}));
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool import book.vcf ")), (std::set<std::string>{"a.qlt", "OLD.KSF", "sub"}));
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool export-changes --category Family a.qlt n")), (std::set<std::string>{"notes.txt"}));
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool export-changes --")), (std::set<std::string>{"--category", "--force", "--help"}));
  EXPECT_EQ(bashCompletes("quillet-tool sample a.qlt --seed "), "\n") << "the seed is the user's own";
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool export a.qlt --vdir ")), (std::set<std::string>{"sub"}));
  EXPECT_EQ(wordsOf(bashCompletes("quillet-tool export a.qlt --vdir sub --")),
            (std::set<std::string>{"--vcard3", "--csv", "--category", "--vdir", "--help"}));
}

TEST_F(CompletionTest, ZshOffersTheHelpsCommandsAndArgumentsForEach) {
  const std::set<std::string> commands = helpCommands(installedHelp(prefix_ / "bin/quillet-tool"));
  std::set<std::string> offered;
  std::istringstream lines(zshCompletes("quillet-tool \"\"", 2));
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("(")) offered.insert(line.substr(0, line.find(':')));
  EXPECT_EQ(offered, commands);
  for (const std::string& command : commands) {
    const std::string specs = zshCompletes("quillet-tool " + command + " \"\"", 3);
    EXPECT_TRUE(specs.starts_with("1:")) << command << ": " << specs;
  }
  EXPECT_NE(zshCompletes("quillet-tool import \"\"", 3).find("1:address book:_files -g \"*.(#i)(vcf|csv)(-.)\""),
            std::string::npos);
}

}  // namespace
