// quillet-soak [--minutes M] [--jobs J] [--seed S] [--dir DIR] QUILLET-PLAY
//
// Random quillet-play sessions on chains of card files. Each session runs
// once without a fault (the model: the file's live cards after every
// action, and after the program closed), then again from the same file
// with a kill (the process ends at a random write of its commits) or a
// power cut (the same, and writes not yet committed to disk are lost or
// torn). The program is then started on what the fault left: the file
// must hold the cards of the last action done or of the one the fault
// cut, and the card list the load shows must be those cards. Every run
// without a fault is checked the same way. A divergence is kept with its
// files and scripts under DIR/divergences.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/standard_options.h"
#include "tools/quillet-soak/play_child.h"
#include "tools/quillet-soak/play_output.h"
#include "tools/quillet-soak/session_script.h"

namespace quillet::soak {

namespace {

namespace fs = std::filesystem;

struct Options {
  double minutes = 1;
  int jobs = 2;
  std::uint64_t seed = 1;
  std::string dir = "/tmp/quillet-soak";
  std::string play;
};

struct Figures {
  std::atomic<long> sessions{0}, actions{0}, kills{0}, powerCuts{0}, faultsBeforeAnyWrite{0},
      givenUp{0}, divergences{0};
};

Figures figures;
std::mutex reportLock;
// Divergences by what the session did when it happened; the first ones
// are kept with their files.
std::map<std::string, long> divergenceKinds;
constexpr long kDivergencesKept = 40;

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void copyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

void makeFolder(const std::string& folder) {
  fs::create_directories(folder + "/.state");
  fs::create_directories(folder + "/.config");
}

long writesOf(const PlayResult& r) {
  const std::size_t at = r.err.rfind("writes: ");
  return at == std::string::npos ? -1 : std::atol(r.err.c_str() + at + 8);
}

// "click UndoButton", "enter LastNameEntry", "row CardListBox": the action
// without its text or number.
std::string actionKind(const std::string& step) {
  std::string kind = step.substr(0, step.find(" / "));
  const std::size_t second = kind.find(' ', kind.find(' ') + 1);
  return second == std::string::npos ? kind : kind.substr(0, second);
}

int userActions(const Script& s) {
  int n = 0;
  for (const std::string& l : s.lines)
    if (!l.starts_with("records") && !l.starts_with("profile") && !l.starts_with("answer-box") && l != "show")
      ++n;
  return n;
}

// Runs `script` in `folder` (laid anew from `start` before each try),
// repairing it until quillet-play runs it through; `script` keeps the
// repaired form. False when it could not be repaired.
bool runRepaired(const Options& o, const std::string& start, const std::string& folder, Script& script,
                 const std::string& name, const std::string& fault, PlayResult& r) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    if (!start.empty()) copyFolder(start, folder);
    writeFile(folder + "/" + name, script.text());
    r = runPlay(o.play, folder, name, fault);
    if (r.status != 2) return true;
    if (!repairScript(script, r.err)) return false;
  }
  return false;
}

class Chain {
 public:
  Chain(const Options& o, int number)
      : o_(o), random_(o.seed * 1000003 + static_cast<std::uint64_t>(number)),
        root_(o.dir + "/chain-" + std::to_string(number)) {}

  void run(std::chrono::steady_clock::time_point end) {
    while (std::chrono::steady_clock::now() < end) {
      if (!seeded_ && !seed()) return;  // nothing to build on
      session();
    }
  }

 private:
  std::string path(const char* part) const { return root_ + "/" + part; }

  bool seed() {
    fs::remove_all(root_);
    makeFolder(path("work"));
    Script s = seedScript(random_);
    writeFile(path("work") + "/seed.play", s.text());
    PlayResult r = runPlay(o_.play, path("work"), "seed.play", "");
    if (r.status != 0) return diverged("the seed script failed: " + r.err, {}), false;
    Cards loaded;
    if (!reload(path("work"), loaded)) return false;
    cards_ = loaded;
    seeded_ = true;
    return true;
  }

  // Starts the program on the folder's file: `cards` are the live cards
  // after its load. False after a divergence.
  bool reload(const std::string& folder, Cards& cards) {
    Script s = reloadScript();
    PlayResult r;
    if (!runRepaired(o_, "", folder, s, "reload.play", "", r) || r.status != 0)
      return diverged("the program did not start on the file (status " + std::to_string(r.status) + "): " + r.err,
                      folder), false;
    const std::vector<Cards> listings = recordListings(r.out);
    const std::vector<Shown> shows = shownLists(r.out);
    if (listings.size() != 2 || shows.empty()) return diverged("unreadable reload output:\n" + r.out, folder), false;
    cards = listings[1];
    if (shows[0].allTab && shows[0].rows != cards)
      return diverged("the card list after a load is not the file's cards: list " + describe(shows[0].rows) +
                          ", file " + describe(cards),
                      folder),
             false;
    return true;
  }

  void session() {
    copyFolder(path("work"), path("start"));
    Script script = randomSession(random_, std::uniform_int_distribution<int>(3, 25)(random_));
    PlayResult dry;
    if (!runRepaired(o_, path("start"), path("dry"), script, "session.play", "power-cut:0", dry)) {
      ++figures.givenUp;
      // The file goes on as the last complete session left it.
      return;
    }
    ++figures.sessions;
    figures.actions += userActions(script);
    if (dry.status != 0) return diverged("the session ended with status " + std::to_string(dry.status) + ": " + dry.err, path("dry"), script);
    std::vector<Cards> states = recordListings(dry.out);
    Cards closed;
    if (!reload(path("dry"), closed)) return;
    states.push_back(closed);
    const long writes = writesOf(dry);
    if (writes <= 0) {
      copyFolder(path("dry"), path("work"));
      cards_ = closed;
      return;
    }
    // The same session with a fault at one of its writes.
    const long at = std::uniform_int_distribution<long>(1, writes)(random_);
    const bool cut = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
    const std::string plan = cut ? "write-cache:" + std::to_string(at) + ":" + std::to_string(random_() % 1000000)
                                 : "power-cut:" + std::to_string(at);
    writeFile(path("work") + "/session.play", script.text());
    const PlayResult faulted = runPlay(o_.play, path("work"), "session.play", plan);
    if (faulted.status != 75)
      return diverged("with " + plan + " the session ended with status " + std::to_string(faulted.status) + ": " +
                          faulted.err,
                      path("start"), script, plan);
    ++(cut ? figures.powerCuts : figures.kills);
    const std::vector<Cards> done = recordListings(faulted.out);
    for (std::size_t i = 0; i < done.size(); ++i)
      if (i >= states.size() || done[i] != states[i])
        return diverged("with " + plan + " the run before the fault differs from the run without one at listing " +
                            std::to_string(i),
                        path("start"), script, plan);
    const Cards& before = done.empty() ? cards_ : states[done.size() - 1];
    const Cards& after = states[std::min(done.size(), states.size() - 1)];
    Cards found;
    if (!reload(path("work"), found)) return;
    const std::string step = done.empty() ? std::string("the start") : stepLines(script, done.size() - 1);
    if (found != before && found != after)
      return diverged("with " + plan + " during step " + std::to_string(done.size()) + " (" + step +
                          ") the file holds " + describe(found) + "; the model: " + describe(before) + " or " +
                          describe(after),
                      path("start"), script, plan, "a fault during " + actionKind(step));
    cards_ = found;
  }

  // Keeps what shows the divergence and starts the chain anew. `kind`
  // groups it in the figures.
  void diverged(const std::string& what, const std::string& folder, const Script& script = {},
                const std::string& plan = "", const std::string& kind = "the run") {
    const long n = ++figures.divergences;
    std::lock_guard<std::mutex> hold(reportLock);
    ++divergenceKinds[kind];
    seeded_ = false;
    if (n > kDivergencesKept) return;
    const std::string keep = o_.dir + "/divergences/" + std::to_string(n);
    fs::create_directories(keep);
    std::error_code ec;
    if (!folder.empty()) fs::copy(folder, keep + "/start", fs::copy_options::recursive, ec);
    writeFile(keep + "/session.play", script.text());
    writeFile(keep + "/reload.play", reloadScript().text());
    writeFile(keep + "/note.txt", what + "\nfault: " + (plan.empty() ? "none" : plan) +
                                      "\nrepeat: copy start/ to a folder, HOME and XDG_STATE_HOME there, then\n"
                                      "  quillet-play --fault " + plan + " session.play; quillet-play reload.play\n");
    std::printf("divergence %ld: %s (kept in %s)\n", n, what.c_str(), keep.c_str());
    std::fflush(stdout);
  }

  const Options& o_;
  std::mt19937_64 random_;
  std::string root_;
  bool seeded_ = false;
  Cards cards_;  // the live cards of the file in "work"
};

const char* const kHelp =
    "quillet-soak - random quillet-play sessions with kills and power cuts\n"
    "\n"
    "usage: quillet-soak [--minutes M] [--jobs J] [--seed S] [--dir DIR] QUILLET-PLAY\n"
    "       quillet-soak --help | --version\n"
    "\n"
    "Runs sessions of random user actions on chains of card files, each once\n"
    "without a fault and once with the process ended at a random write of its\n"
    "commits, and checks every reload against the run without the fault. It\n"
    "prints sessions run, actions, faults injected and divergences; each\n"
    "divergence is kept with its files under DIR/divergences.\n"
    "\n"
    "Options:\n"
    "  --minutes M  how long to run (default 1)\n"
    "  --jobs J     chains run at once, one process each (default 2)\n"
    "  --seed S     seed of the random sessions (default 1)\n"
    "  --dir DIR    folder for the chains (default /tmp/quillet-soak)\n";

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--minutes" && value) o.minutes = std::atof(argv[++i]);
    else if (a == "--jobs" && value) o.jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--seed" && value) o.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--dir" && value) o.dir = argv[++i];
    else if (o.play.empty() && !a.starts_with("--")) o.play = fs::absolute(a).string();
    else return false;
  }
  return !o.play.empty();
}

void printFigures(const char* when, double minutes) {
  std::printf("%s after %.1f min: sessions %ld, actions %ld, faults injected %ld (kills %ld, power cuts %ld), "
              "sessions given up %ld, divergences %ld\n",
              when, minutes, figures.sessions.load(), figures.actions.load(),
              figures.kills.load() + figures.powerCuts.load(), figures.kills.load(), figures.powerCuts.load(),
              figures.givenUp.load(), figures.divergences.load());
  std::lock_guard<std::mutex> hold(reportLock);
  for (const auto& [kind, count] : divergenceKinds) std::printf("  divergences at %s: %ld\n", kind.c_str(), count);
  std::fflush(stdout);
}

}  // namespace

int run(int argc, char** argv) {
  if (const auto status = cli::answerHelpOrVersion(kHelp, argc, argv)) return *status;
  Options o;
  if (!parseOptions(argc, argv, o)) return cli::usageError(kHelp, "needs quillet-play and known options");
  fs::create_directories(o.dir);
  const auto started = std::chrono::steady_clock::now();
  const auto end = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(o.minutes * 60));
  std::vector<std::thread> workers;
  std::vector<std::unique_ptr<Chain>> chains;
  for (int j = 0; j < o.jobs; ++j) {
    chains.push_back(std::make_unique<Chain>(o, j));
    workers.emplace_back([&, j] { chains[j]->run(end); });
  }
  std::atomic<bool> finished{false};
  std::thread progress([&] {
    while (!finished) {
      for (int i = 0; i < 600 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!finished)
        printFigures("so far", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60);
    }
  });
  for (std::thread& w : workers) w.join();
  finished = true;
  progress.join();
  printFigures("soak", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60);
  return figures.divergences == 0 ? 0 : 1;
}

}  // namespace quillet::soak

int main(int argc, char** argv) { return quillet::soak::run(argc, argv); }
