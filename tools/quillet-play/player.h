// The scenario player: a script of lines, each one action, turned into the
// scripted runtime's user actions, dialog answers and checkpoints, then the
// program's MainProcedure run over it.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock/manual_clock.h"
#include "clock/today.h"
#include "runtime/scripted_runtime.h"

namespace quillet::play {

// One line of the script: its number, the action word and the words after it;
// `rest` is everything after the action word, as written (for texts).
struct ScriptLine {
  int number = 0;
  std::string action;
  std::vector<std::string> words;
  std::string rest;
};

class Player;

// When an action takes effect.
enum class Timing {
  User,        // a user action: queued in the script, in order
  Checkpoint,  // at its point of the script, without being a user action
  Setup,       // at once while no user action or checkpoint came before it, else at its point
};

// An action of the language.
struct ActionSpec {
  std::string usage;        // "click NAME"
  std::string description;  // one line for --help
  Timing timing = Timing::Setup;
  std::size_t minWords = 0, maxWords = 0;
  // Checks the line (throws nothing; returns an error text or empty) ...
  std::function<std::string(Player&, const ScriptLine&)> check;
  // ... and performs it.
  std::function<void(Player&, const ScriptLine&)> run;
};

// Every action, by its word. Add a row in actions.cpp to extend the language.
const std::map<std::string, ActionSpec>& Actions();

// The language as --help prints it.
std::string HelpText();

class Player {
 public:
  Player(std::string scriptName, std::FILE* out);
  ~Player();

  // Reads the script; false (after printing the error) when a line is wrong.
  bool load(const std::string& text);
  // Runs it; returns the exit status (0, or 2 after a problem).
  int run();

  // --- For the actions ---------------------------------------------------
  runtime::ScriptedRuntime& rt() { return *rt_; }
  std::FILE* out() const { return out_; }
  // Ends the run with a problem on the current line: message, exit status 2.
  // `fatal`: the program itself ended with a runtime error.
  [[noreturn]] void fail(const std::string& problem, bool fatal = false);
  // Replaces that end: a harness that plays many scripts in one process
  // installs a hook that leaves by an exception (it must not return).
  using FailureHook = void (*)(const std::string& problem, bool fatal);
  static void setFailureHook(FailureHook hook);
  // The control named `name` in any window of the description: its window
  // and number; nothing when no window has it.
  struct NamedControl {
    std::string window;
    int number = 0;
  };
  static std::optional<NamedControl> findControl(const std::string& name);
  // Queues a check that the control's window is the current one, so that a
  // number never reaches a control of another window.
  void requireWindow(const std::string& name);
  void setClock(const clock::LocalMoment& moment);
  // The next start of the program is "quillet PATH": the card file named on
  // its command line.
  void startWith(std::string path) { startFile_ = std::move(path); }
  // What `show` has printed up to: boxes and dialogs seen before are not
  // printed again.
  std::size_t shownBoxes = 0, shownDialogs = 0;

 private:
  void startRun();
  void dispatch(const ScriptLine& line, bool started);

  std::string scriptName_;
  std::FILE* out_;
  std::vector<ScriptLine> lines_;
  std::unique_ptr<runtime::ScriptedRuntime> rt_;
  clock::ManualClock clock_;
  int currentLine_ = 0;
  std::optional<std::string> profileValue_;
  std::string startFile_;
};

// Prints the current window's state in the documented form.
void PrintShow(Player& player, int line);

}  // namespace quillet::play
