// quillet-play scripts from the fuzzer, run against the whole program in a
// folder of their own. A wrong script ends its run as quillet-play reports
// it (here by an exception back to this harness); a runtime error of the
// program itself, a sanitizer report or a hang is a finding. Scripts stay in
// their folder: one that names a path with a slash in a line that takes a
// path is passed over, as are long scripts and long numbers (a tick count
// in the millions only takes time).
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "tables/process_state.h"
#include "tools/quillet-play/player.h"

using namespace quillet;

namespace {

constexpr std::size_t kLongestScript = 4096;
constexpr std::size_t kLongestNumber = 4;

struct RunEnded {};

struct Setup {
  std::string dir;
  std::FILE* sink = nullptr;

  Setup() {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp ? tmp : "/tmp") + "/quillet-fuzz-play-" +
          std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
      setenv(name, dir.c_str(), 1);
    sink = std::fopen("/dev/null", "w");
    play::Player::setFailureHook([](const std::string& problem, bool fatal) {
      if (fatal) {
        std::fprintf(stderr, "play_script_fuzz: the program ended: %s\n", problem.c_str());
        std::abort();
      }
      throw RunEnded{};
    });
  }

  // Each script starts in an empty folder.
  void clearFolder() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
  }
};

// Lines whose words after the action name files, or whose text becomes the
// card file's name.
bool takesAPath(std::string_view action) {
  for (std::string_view word : {"add-card", "answer-file", "draw-numbers", "new-file", "profile", "records"})
    if (action == word) return true;
  return false;
}

bool stays(std::string_view script) {
  if (script.size() > kLongestScript) return false;
  std::size_t digits = 0;
  for (char c : script) {
    digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
    if (digits > kLongestNumber) return false;
  }
  std::istringstream lines{std::string(script)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string action;
    words >> action;
    if (takesAPath(action) && line.find_first_of("/\\") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (!stays(script)) return -1;  // not added to the corpus
  setup.clearFolder();
  {
    play::Player player("fuzz.play", setup.sink);
    try {
      if (player.load(std::string(script))) (void)player.run();
    } catch (const RunEnded&) {
    }
  }
  tables::resetProcessState();
  return 0;
}
