/*
 * Turns a script into runs of the program. load parses and checks every line before anything is
 * run; run then cuts the lines at each restart, and for each part makes a new runtime, hands it
 * the lines through dispatch and calls MainProcedure, which works through the queued steps.
 * currentLine_ follows along so that fail can name the line at fault. Between runs only the
 * profile value and a start file set by startWith are carried over, since the runtime and the
 * application state start afresh.
 */
#include "tools/quillet-play/player.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "app/app_runtime.h"
#include "app/app_state.h"
#include "app/error_state.h"
#include "app/main_procedure.h"
#include "cards/profile_entry.h"
#include "runtime/control_numbers.h"
#include "storage/internal_error.h"
#include "ui/window_description.h"

namespace quillet::play {

namespace {

// The moment the program sees until a clock line sets another, so that a
// script gives the same result on every run.
constexpr clock::LocalMoment kStartMoment{{2025, 1, 6}, {9, 0, 0, 0}};

ScriptLine parseLine(int number, const std::string& text) {
  ScriptLine line;
  line.number = number;
  std::istringstream in(text);
  in >> line.action;
  std::string word;
  while (in >> word) line.words.push_back(word);
  // Only one space after the action is dropped, so any further ones belong to the text: "enter  A
  // b" gives the words "A" and "b", but the rest " A b".
  std::size_t at = text.find(line.action) + line.action.size();
  if (at < text.size() && text[at] == ' ') ++at;
  line.rest = at < text.size() ? text.substr(at) : std::string();
  return line;
}

}  // namespace

Player::Player(std::string scriptName, std::FILE* out)
    : scriptName_(std::move(scriptName)), out_(out), clock_(kStartMoment) {
  // The installed clock is a member of this object, so the destructor takes it out again before
  // the member goes.
  clock::install(&clock_);
}

Player::~Player() { clock::install(nullptr); }

bool Player::load(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    ScriptLine line = parseLine(number, raw.substr(first));
    currentLine_ = number;
    if (line.action == "restart") {
      if (!line.words.empty()) fail("restart takes no words");
      lines_.push_back(line);
      continue;
    }
    auto it = Actions().find(line.action);
    if (it == Actions().end()) fail("unknown action \"" + line.action + "\" (see --help)");
    const ActionSpec& entry = it->second;
    // The count is tested before check runs, so a check may index words up to minWords freely. No
    // runtime exists yet at this point, so a check must not call rt().
    if (line.words.size() < entry.minWords || line.words.size() > entry.maxWords)
      fail("usage: " + entry.usage);
    if (entry.check)
      if (std::string error = entry.check(*this, line); !error.empty()) fail(error);
    lines_.push_back(line);
  }
  return true;
}

namespace {
Player::FailureHook failureHook = nullptr;
}  // namespace

void Player::setFailureHook(FailureHook hook) { failureHook = hook; }

void Player::fail(const std::string& problem, bool fatal) {
  if (failureHook) failureHook(problem, fatal);
  std::fflush(out_);
  if (currentLine_ == 0)
    std::fprintf(stderr, "quillet-play: %s: at start-up: %s\n", scriptName_.c_str(), problem.c_str());
  else
    std::fprintf(stderr, "quillet-play: %s:%d: %s\n", scriptName_.c_str(), currentLine_, problem.c_str());
  std::fflush(stderr);
  std::_Exit(2);
}

std::optional<Player::NamedControl> Player::findControl(const std::string& name) {
  const ui::DescriptionFile* file = ui::windowDescription(runtime::kWindowDescription);
  if (!file) return std::nullopt;
  for (const ui::WindowDescription& w : file->windows)
    if (const ui::ControlDescription* c = w.controlNamed(name); c && c->number > 0)
      return NamedControl{w.name, c->number};
  return std::nullopt;
}

void Player::requireWindow(const std::string& name) {
  // The window is looked up now and compared only when the step runs. The name must already be
  // known to exist, as the result is used untested.
  std::string window = findControl(name)->window;
  rt_->then([this, name, window](runtime::ScriptedRuntime& r) {
    if (r.currentWindowName() != window)
      fail(name + " is in " + window + ", but the current window is " + r.currentWindowName());
  });
}

void Player::setClock(const clock::LocalMoment& moment) { clock_.set(moment); }

void Player::startRun() {
  rt_ = std::make_unique<runtime::ScriptedRuntime>();
  rt_->setProblemHandler([this](const std::string& problem) { fail(problem); });
  rt_->setFatalHandler([this](const runtime::ScriptedRuntime::FatalErrorShown& shown) {
    fail("Runtime error: " + shown.text, true);
  });
  app::ResetAppState();
  app::PostError(0);
  app::UseRuntime(*rt_);
  // The profile lives in the runtime, so the value saved from the previous run is put into the new
  // one.
  if (profileValue_) rt_->setProfile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey, *profileValue_);
  // These index the runtime's lists of boxes and dialogs, which belong to the new runtime from
  // here on.
  shownBoxes = shownDialogs = 0;
}

void Player::dispatch(const ScriptLine& line, bool started) {
  const ActionSpec& entry = Actions().at(line.action);
  if (entry.timing == Timing::Setup && !started) {
    currentLine_ = line.number;
    entry.run(*this, line);
    return;
  }
  int number = line.number;
  // Queued ahead of the action's own steps, so a problem in them is reported under this line.
  rt_->then([this, number](runtime::ScriptedRuntime&) { currentLine_ = number; });
  if (entry.timing == Timing::User) {
    entry.run(*this, line);
  } else {
    // A user action queues its own steps when called above; a checkpoint or late setup must itself
    // wait for its turn, so the call is wrapped in a step.
    rt_->then([this, line, &entry](runtime::ScriptedRuntime&) { entry.run(*this, line); });
  }
}

int Player::run() {
  storage::setFatalErrorHook([this](int code, std::string_view text) {
    rt_->fatalError(code == 0 ? std::nullopt : std::optional<int>(code), text);
  });
  // "restart" lines cut the script into runs of the program.
  std::vector<std::vector<const ScriptLine*>> runs(1);
  for (const ScriptLine& line : lines_) {
    if (line.action == "restart")
      runs.emplace_back();
    else
      runs.back().push_back(&line);
  }
  for (const auto& lines : runs) {
    startRun();
    bool started = false;
    // Where each line's steps begin in the runtime's script, to name the
    // first line the program did not reach.
    std::vector<std::pair<std::size_t, int>> starts;
    for (const ScriptLine* line : lines) {
      if (Actions().at(line->action).timing != Timing::Setup) started = true;
      // Nothing has been consumed yet, so the number of steps queued so far is the position of
      // this line's first step.
      if (started) starts.emplace_back(rt_->scriptLeft(), line->number);
      dispatch(*line, started);
    }
    currentLine_ = 0;
    std::size_t steps = rt_->scriptLeft();
    // The exchange empties startFile_, so the file named by startWith serves one start only.
    app::MainProcedure(std::exchange(startFile_, std::string()));
    if (std::size_t left = rt_->scriptLeft(); left > 0) {
      // With lines starting at steps 0, 2 and 5, 7 steps in all and 4 left, 3 were taken; the last
      // start not beyond 3 is 2, so that line is named.
      for (const auto& [at, number] : starts)
        if (at <= steps - left) currentLine_ = number;
      fail("the program has ended: this line and those after it cannot run");
    }
    profileValue_ = rt_->profile(cards::kProfileFile, cards::kProfileSection, cards::kProfileKey);
  }
  std::fflush(out_);
  return 0;
}

}  // namespace quillet::play
