// The window-runtime side of the scripted runtime: what the application
// calls. The user side (script, answers, readers) is in scripted_script.cpp.
#include "runtime/scripted_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/fixed_text.h"
#include "clock/clock.h"
#include "runtime/events.h"
#include "runtime/fatal_error_text.h"
#include "runtime/list_source.h"

namespace quillet::runtime {
namespace {

// Events delivered in a row without the script moving on; more means the
// application posts events to itself without end.
constexpr int kMaxPassesWithoutScript = 10000;

// Kinds for which moveFocus posts a Selected event. A control of another kind still becomes the
// window's focused control, but the application hears nothing of it.
bool raisesFocusEvents(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::Entry:
    case ui::ControlKind::Combo:
    case ui::ControlKind::Text:
    case ui::ControlKind::Check:
    case ui::ControlKind::List:
    case ui::ControlKind::Button:
    case ui::ControlKind::Sheet:
    case ui::ControlKind::Option:
      return true;
    default:
      return false;
  }
}

}  // namespace

ScriptedRuntime::ScriptedRuntime() = default;
ScriptedRuntime::~ScriptedRuntime() = default;

// Calls the test's handler if there is one, otherwise prints and aborts. A handler may simply
// return, so callers cannot treat this as the end: each goes on to a fallback such as returning
// false, a null control or a cancelled dialog.
void ScriptedRuntime::reportProblem(const std::string& what) {
  if (problem_) {
    problem_(what);
    return;
  }
  std::fprintf(stderr, "scripted runtime: %s\n", what.c_str());
  std::abort();
}

// Windows nest as a stack, and only the last one opened is acted on. The pointer stays valid when
// further windows open, because the vector holds them by unique_ptr, but not after closeWindow
// pops that window.
ScriptedWindow* ScriptedRuntime::top() { return windows_.empty() ? nullptr : windows_.back().get(); }
const ScriptedWindow* ScriptedRuntime::top() const { return windows_.empty() ? nullptr : windows_.back().get(); }

// Looks only in the top window. A missing control gives null without a report, unlike userControl,
// so the application may ask about numbers that do not exist.
const ScriptedControl* ScriptedRuntime::find(int number) const {
  const ScriptedWindow* w = top();
  return w ? w->control(number) : nullptr;
}

void ScriptedRuntime::initialise() {}

// Builds the window completely before it joins the stack. If the layout is unknown or the bindings
// do not match, the previous window stays on top and opened_ gets no entry.
bool ScriptedRuntime::openWindow(std::string_view description, std::string_view window, std::vector<Binding> bindings) {
  const ui::DescriptionFile* file = ui::windowDescription(description);
  const ui::WindowDescription* layout = file ? file->window(window) : nullptr;
  if (!layout) {
    reportProblem("no window " + std::string(window) + " in " + std::string(description));
    return false;
  }
  bool ok = false;
  // The constructor reports through ok whether the bindings fit the controls; a window that failed
  // is dropped with w.
  auto w = std::make_unique<ScriptedWindow>(*layout, std::move(bindings), ok);
  if (!ok) {
    reportProblem("the bindings do not match the controls of " + std::string(window));
    return false;
  }
  windows_.push_back(std::move(w));
  opened_.push_back(std::string(window));
  return true;
}

// The window beneath becomes current again with its own pending events, focus and timer as they
// were left.
void ScriptedRuntime::closeWindow() {
  if (windows_.empty()) reportProblem("closeWindow without an open window");
  else windows_.pop_back();
}

// Delivers one event per call and returns true, or returns false once the loop has ended. The
// default action of an event runs at the start of the following call, so the handler has had its
// chance to call suppressDefault in between. Posted events come before script actions; an action
// usually posts events, which the next turn of the loop then delivers.
bool ScriptedRuntime::eventLoopPass(LoopEvent& event) {
  ScriptedWindow* w = top();
  if (!w) {
    reportProblem("event loop pass without an open window");
    return false;
  }
  // Both flags are cleared here so that a suppression counts for one event only. After endLoop
  // hasCurrent is already false, and the last event's default action is skipped.
  if (w->hasCurrent) {
    if (!w->suppressed) runDefaultAction(*w, w->current);
    w->hasCurrent = false;
    w->suppressed = false;
  }
  // The default action just run may have set ended, as an unsuppressed CloseWindow does; then
  // nothing more is delivered, even if events are waiting.
  while (!w->ended) {
    if (!w->pending.empty()) {
      // Counts deliveries since the queue was last found empty. The 10001st in a row is reported
      // and ends the loop instead of being delivered.
      if (++passesWithoutScript_ > kMaxPassesWithoutScript) {
        reportProblem("the application keeps posting events to itself");
        w->ended = true;
        break;
      }
      event = w->pending.front();
      w->pending.pop_front();
      w->current = event;
      w->hasCurrent = true;
      delivered_.push_back(event);
      return true;
    }
    // An empty queue proves the application has come to rest, so the count starts again.
    passesWithoutScript_ = 0;
    if (script_.empty()) {
      // The script is done: the user closes the window. A close that the
      // application refuses ends the loop anyway; nothing else can happen.
      if (w->closeRequested) break;
      w->closeRequested = true;
      // The handler of the coming CloseWindow event can read what was typed last. The text is
      // stored without an Accepted event.
      storeEditedControl(*w);
      w->pending.push_back({event::CloseWindow, 0});
      continue;
    }
    // Taken off the script before it runs, so an action that adds to the script or reads
    // scriptLeft() does not meet itself there.
    Action action = std::move(script_.front());
    script_.pop_front();
    action();
  }
  w->ended = true;
  return false;
}

// Only CloseWindow and a pre-alert Enter in a text box have a default action here; other events
// need none. pressKey also calls this directly for an Enter that is not registered, which gives
// the same line break without an event.
void ScriptedRuntime::runDefaultAction(ScriptedWindow& w, const LoopEvent& e) {
  if (e.event == event::CloseWindow) {
    w.ended = true;
    return;
  }
  // The key is kept in the window, not in the event. It is still the right one here, because this
  // runs before the script can press another key.
  if (e.event == event::PreAlertKey && w.keyCode == key::Enter) {
    ScriptedControl* c = w.control(e.control);
    if (c && c->kind == ui::ControlKind::Text) {
      // The box takes the key: a line break at the cursor, if it fits.
      std::size_t at = std::min<std::size_t>(std::max(c->selectionStart, 1) - 1, c->text.size());
      // Selections count from 1 and the break takes two characters. With "abcd" and selectionStart
      // 3, at is 2, the text becomes "ab", CR LF, "cd", and the cursor moves to 5 with
      // selectionEnd 4, an empty selection.
      std::string text = c->text.substr(0, at) + "\r\n" + c->text.substr(at);
      // A capacity of 0 means no limit. A break that does not fit is dropped whole, leaving text,
      // cursor and edited flag alone.
      if (c->capacity() == 0 || text.size() <= c->capacity()) {
        c->text = text;
        c->selectionStart = std::int32_t(at) + 3;
        c->selectionEnd = c->selectionStart - 1;
        c->edited = true;
      }
    }
  }
}

void ScriptedRuntime::suppressDefault() {
  if (ScriptedWindow* w = top()) w->suppressed = true;
}

// Clearing hasCurrent drops the default action of the event being handled. Events still pending
// are not delivered, because eventLoopPass tests ended first.
void ScriptedRuntime::endLoop() {
  if (ScriptedWindow* w = top()) {
    w->ended = true;
    w->hasCurrent = false;
  }
}

int ScriptedRuntime::keyCode() const { return top() ? top()->keyCode : 0; }

// Joins the end of the queue, behind events already raised by the user's action, and is delivered
// by a later pass, not from within this call.
void ScriptedRuntime::postEvent(int event, int control) {
  if (ScriptedWindow* w = top()) w->pending.push_back({event, control});
}

// A list's row counts only while the list has it: with row 5 selected and 3 rows left the answer
// is 0, though selected itself is kept. A sheet remembers its tab by control number, so the
// ordinal is looked up.
std::int32_t ScriptedRuntime::choice(int control) const {
  const ScriptedControl* c = find(control);
  if (!c) return 0;
  switch (c->kind) {
    case ui::ControlKind::List: return c->list && c->selected <= c->list->rowCount() ? c->selected : 0;
    case ui::ControlKind::Sheet: return top()->tabOrdinal(*c);
    default: return c->selected;
  }
}

// The order matters: the control being left is stored and its Accepted event queued before the
// Selected event of the new one. Moving to the control that already has the focus does nothing, so
// its edited text stays unstored.
void ScriptedRuntime::moveFocus(ScriptedWindow& w, int number) {
  if (w.focus == number) return;
  leaveEditedControl(w);
  w.focus = number;
  const ScriptedControl* c = w.control(number);
  if (c && raisesFocusEvents(c->kind)) w.pending.push_back({event::Selected, number});
}

// Works on the focused control and leaves the focus itself unchanged. Without an edit there is
// neither a store nor an Accepted event.
void ScriptedRuntime::leaveEditedControl(ScriptedWindow& w) {
  ScriptedControl* c = w.control(w.focus);
  if (!c || !c->edited) return;
  w.store(*c);
  w.pending.push_back({event::Accepted, c->number});
}

void ScriptedRuntime::storeEditedControl(ScriptedWindow& w) {
  ScriptedControl* c = w.control(w.focus);
  if (c && c->edited) w.store(*c);
}

// What start and end mean depends on the kind of control; a start of 0 leaves the selection as it
// is. Tabs and sheets store the new tab and return without touching the focus, while the other
// kinds also receive the focus.
void ScriptedRuntime::select(int control, std::int32_t start, std::int32_t end) {
  ScriptedWindow* w = top();
  ScriptedControl* c = w ? w->control(control) : nullptr;
  if (!c) return;
  switch (c->kind) {
    case ui::ControlKind::Tab:
      if (ScriptedControl* sheet = w->control(c->parent)) {
        sheet->selectedTab = control;
        w->store(*sheet);
      }
      return;
    case ui::ControlKind::Sheet:
      if (start > 0 && w->selectTabOrdinal(*c, start)) w->store(*c);
      return;
    case ui::ControlKind::List:
      if (start > 0) c->selected = start;
      break;
    case ui::ControlKind::Entry:
    case ui::ControlKind::Combo:
    case ui::ControlKind::Text:
      if (start > 0) {
        c->selectionStart = start;
        // An end before start means a bare cursor, written as end = start - 1: start 4 with end 0
        // gives 4 and 3.
        c->selectionEnd = end >= start ? end : start - 1;
      }
      break;
    default:
      break;
  }
  moveFocus(*w, control);
}

template <typename F>
void ScriptedRuntime::forRange(int first, int last, F f) {
  // A last of 0 means the single control first, and numbers without a control are skipped. For
  // kAllControls the numbers come from the window description.
  ScriptedWindow* w = top();
  if (!w) return;
  if (first == kAllControls) {
    for (const auto& d : w->description().controls)
      if (ScriptedControl* c = w->control(d.number)) f(*c);
    return;
  }
  if (last == 0) last = first;
  for (int n = first; n <= last; ++n)
    if (ScriptedControl* c = w->control(n)) f(*c);
}

void ScriptedRuntime::refresh(int control) {
  if (ScriptedWindow* w = top()) {
    if (control == kAllControls) w->refreshAll();
    else if (ScriptedControl* c = w->control(control)) w->refresh(*c);
  }
}

void ScriptedRuntime::store(int control) {
  if (ScriptedWindow* w = top()) {
    if (control == kAllControls) w->storeAll();
    else if (ScriptedControl* c = w->control(control)) w->store(*c);
  }
}

void ScriptedRuntime::enable(int first, int last) { forRange(first, last, [](ScriptedControl& c) { c.enabled = true; }); }
void ScriptedRuntime::disable(int first, int last) { forRange(first, last, [](ScriptedControl& c) { c.enabled = false; }); }
void ScriptedRuntime::show(int first, int last) { forRange(first, last, [](ScriptedControl& c) { c.visible = true; }); }
void ScriptedRuntime::hide(int first, int last) { forRange(first, last, [](ScriptedControl& c) { c.visible = false; }); }

void ScriptedRuntime::destroy(int first, int last) {
  ScriptedWindow* w = top();
  // kAllControls is ignored here, unlike in enable or hide.
  if (!w || first == kAllControls) return;
  if (last == 0) last = first;
  for (int n = first; n <= last; ++n) w->destroy(n);
}

void ScriptedRuntime::createTab(int number, int sheet) {
  if (ScriptedWindow* w = top()) w->createTab(number, sheet);
}

// Control 0 stands for the window's title. For other controls the caption is the same field as the
// typed text, so setCaption on an entry replaces its text, without storing it or marking it as
// edited.
std::string ScriptedRuntime::caption(int control) const {
  if (control == 0) return top() ? top()->title : std::string();
  const ScriptedControl* c = find(control);
  return c ? c->text : std::string();
}

void ScriptedRuntime::setCaption(int control, std::string_view text) {
  ScriptedWindow* w = top();
  if (!w) return;
  if (control == 0) w->title = text;
  else if (ScriptedControl* c = w->control(control)) c->text = text;
}

std::string ScriptedRuntime::image(int control) const {
  const ScriptedControl* c = find(control);
  return c ? c->image : std::string();
}

void ScriptedRuntime::setImage(int control, std::string_view file) {
  if (ScriptedWindow* w = top())
    if (ScriptedControl* c = w->control(control)) c->image = file;
}

std::string ScriptedRuntime::windowIcon() const { return top() ? top()->icon : std::string(); }
void ScriptedRuntime::setWindowIcon(std::string_view file) {
  if (ScriptedWindow* w = top()) w->icon = file;
}

int ScriptedRuntime::timer() const { return top() ? top()->timer : 0; }
void ScriptedRuntime::setTimer(int hundredths) {
  // A negative interval becomes 0, which tick() takes as switched off.
  if (ScriptedWindow* w = top()) w->timer = hundredths < 0 ? 0 : hundredths;
}

// The runtime keeps the bare pointer, so the list must outlive its use by the control.
void ScriptedRuntime::setListSource(int control, const ListSource* list) {
  ScriptedWindow* w = top();
  ScriptedControl* c = w ? w->control(control) : nullptr;
  if (!c) return;
  c->list = list;
  // Later refreshes show the new list too.
  for (Binding& b : c->bindings)
    if (b.kind() == Binding::Kind::List) b = Binding::list(list);
}

std::int32_t ScriptedRuntime::selectionStart(int control) const {
  const ScriptedControl* c = find(control);
  return c ? c->selectionStart : 0;
}

std::int32_t ScriptedRuntime::selectionEnd(int control) const {
  const ScriptedControl* c = find(control);
  return c ? c->selectionEnd : 0;
}

// Answers from the queue and records what was shown. An answer that the box has no button for is
// reported, but still recorded and returned if the problem handler comes back.
MessageButton ScriptedRuntime::messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                                          unsigned buttons, unsigned defaultButton) {
  // Fallback for an empty answer queue: the lowest button bit that is set, or ButtonOk if none is.
  MessageButton first = ButtonOk;
  for (unsigned bit = 1; bit <= ButtonCancel; bit <<= 1)
    if (buttons & bit) {
      first = MessageButton(bit);
      break;
    }
  MessageButton answer = first;
  if (messageAnswers_.empty()) {
    reportProblem("message box \"" + std::string(caption) + "\" / \"" + std::string(text) + "\" with no queued answer");
  } else {
    answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    if (!(buttons & answer)) reportProblem("message box \"" + std::string(caption) + "\" has no such button");
  }
  messageBoxes_.push_back({std::string(text), std::string(caption), icon, buttons, answer, defaultButton});
  return answer;
}

bool ScriptedRuntime::fileDialog(std::string_view title, std::string_view filter, Binding name, FileDialogStyle style) {
  // The initial name is read before an answer overwrites it. Exchanging the hint for an empty
  // string makes it serve one dialog only.
  FileDialogShown shown{std::string(title), std::string(filter), name.text(), style, std::nullopt,
                        std::exchange(fileDialogHint_, std::string())};
  if (fileAnswers_.empty()) {
    reportProblem("file dialog \"" + shown.title + "\" with no queued answer");
  } else {
    shown.answer = fileAnswers_.front();
    fileAnswers_.pop_front();
  }
  // A cancelled dialog, or one without a queued answer, leaves the bound name untouched and
  // returns false.
  if (shown.answer) name.store(*shown.answer);
  fileDialogs_.push_back(shown);
  return shown.answer.has_value();
}

void ScriptedRuntime::setHelpFile(std::string_view file) { helpFile_ = file; }

void ScriptedRuntime::help(std::string_view topic) {
  // Without a help file the request is ignored and not recorded.
  if (!helpFile_.empty()) helpShown_.push_back(std::string(topic));
}

// Before :: the compiler looks up only namespaces and types, so clock here is the namespace and
// not this method.
std::int64_t ScriptedRuntime::clock() const { return clock::hundredths(); }

void ScriptedRuntime::fatalError(std::optional<int> code, std::string_view extra) {
  FatalErrorShown shown{code, std::string(extra), fatalErrorText(code, extra)};
  // Recorded before the handler runs, so the entry survives a handler that throws.
  fatalErrors_.push_back(shown);
  if (fatal_) {
    fatal_(shown);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", kFatalErrorCaption, shown.text.c_str());
  std::abort();
}

}  // namespace quillet::runtime
