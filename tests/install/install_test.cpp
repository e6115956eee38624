// `cmake --install` of this build gives a program the desktop can offer:
// the programs, a valid desktop entry and AppStream metainfo, the card
// files' type, the icon theme's icons and the help pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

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
  for (const char* program : {"quillet", "quillet-tool", "ksftool"}) {
    fs::path path = prefix_ / "bin" / program;
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // The icon theme names its folders by width and height: 16 gives "16x16".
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
  for (const char* line : {"MimeType=application/x-quillet-cards;", "StartupWMClass=Quillet", "Icon=org.example.quillet",
                           "Exec=quillet %f"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  std::string output;
  // Both tools come with the setup (Debian packages desktop-file-utils and appstream).
  EXPECT_TRUE(run("desktop-file-validate \"" + entry.string() + "\"", output)) << output;
  // A zero exit status alone would let printed remarks through, so silence is required as well.
  EXPECT_TRUE(output.empty()) << output;
  // run() clears `output` first, so a failure shows this tool's text alone. --no-net keeps the
  // result independent of the network.
  EXPECT_TRUE(run("appstreamcli validate --no-net \"" + metainfo.string() + "\"", output)) << output;
}

}  // namespace
