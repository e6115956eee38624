// The user side of the scripted runtime: the script of user actions, the
// profile kept in memory, and what tests read back.
#include <algorithm>

#include "base/ascii.h"
#include "clock/clock.h"
#include "runtime/events.h"
#include "runtime/list_source.h"
#include "runtime/scripted_runtime.h"

namespace quillet::runtime {
namespace {

// The line feeds keep the parts apart: section "ab" with key "c" and section "a" with key "bc"
// give different entries. The file name is kept as given, so its case does matter.
std::string profileKey(std::string_view file, std::string_view section, std::string_view key) {
  // Sections and keys match without regard to case.
  return std::string(file) + '\n' + base::lowerAscii(section) + '\n' + base::lowerAscii(key);
}

}  // namespace

// Nothing happens at the time of the call: eventLoopPass runs the action later, once no events are
// pending. It checks for an open window first, and the actions below rely on that when they use
// top(). Texts passed as string_view are copied into the actions, since the caller's buffer may be
// gone by then.
ScriptedRuntime& ScriptedRuntime::queue(Action action) {
  script_.push_back(std::move(action));
  return *this;
}

// Null has two meanings: a missing control, which is reported, and a disabled or hidden one, which
// is not. Callers just stop in both cases.
ScriptedControl* ScriptedRuntime::userControl(int number, const char* action) {
  ScriptedWindow* w = top();
  ScriptedControl* c = w ? w->control(number) : nullptr;
  if (!c) {
    reportProblem(std::string(action) + ": no control " + std::to_string(number) + " in " +
                  (w ? w->name() : std::string("no window")));
    return nullptr;
  }
  // A user cannot reach a disabled or hidden control; the action does nothing.
  return c->enabled && c->visible ? c : nullptr;
}

// With edited entry 3 focused, clicking button 7 queues Accepted 3, Selected 7, Accepted 7, so the
// entry's handler runs before the button's. A menu item stores the typed text instead, without an
// Accepted event for the entry.
ScriptedRuntime& ScriptedRuntime::click(int control) {
  return queue([this, control] {
    ScriptedControl* c = userControl(control, "click");
    if (!c) return;
    // A pressed button takes the focus; menu items and regions do not.
    if (c->kind == ui::ControlKind::Button) moveFocus(*top(), control);
    else if (c->kind == ui::ControlKind::Item) storeEditedControl(*top());
    top()->pending.push_back({event::Accepted, control});
  });
}

// The key text must match the description exactly, and the first control with it wins. If that
// item is disabled or hidden the key does nothing, and no problem is reported.
ScriptedRuntime& ScriptedRuntime::shortcut(std::string_view keys) {
  return queue([this, keys = std::string(keys)] {
    for (const auto& d : top()->description().controls)
      if (d.shortcut == keys && d.number) {
        if (!userControl(d.number, "shortcut")) return;
        storeEditedControl(*top());
        top()->pending.push_back({event::Accepted, d.number});
        return;
      }
    reportProblem("no menu item with the key " + keys);
  });
}

ScriptedRuntime& ScriptedRuntime::standardAction(std::string_view itemName) {
  return queue([this, name = std::string(itemName)] {
    const ui::ControlDescription* d = top()->description().controlNamed(name);
    // Only controls whose description names an action qualify; this kind of choice posts no event
    // to the application.
    if (!d || d->action.empty()) return reportProblem("no standard action " + name);
    if (helpFile_.empty()) return;
    helpShown_.push_back(d->action == "helpsearch" ? "search" : "contents");
  });
}

ScriptedRuntime& ScriptedRuntime::focus(int control) {
  return queue([this, control] {
    if (userControl(control, "focus")) moveFocus(*top(), control);
  });
}

// Queues separate actions for the focus and the typing. Since the script moves on only when no
// events wait, the Selected event is delivered and handled between them.
ScriptedRuntime& ScriptedRuntime::type(int control, std::string_view text) {
  // As a user types: the control gets the focus and its got-focus handler
  // runs (it may propose or tidy a text) before the typing replaces the text.
  focus(control);
  return queue([this, control, text = std::string(text)] {
    ScriptedControl* c = userControl(control, "type");
    if (!c) return;
    // Does nothing if the focus is still here; it brings the focus back if the got-focus handler
    // moved it elsewhere.
    moveFocus(*top(), control);
    c->text = c->fit(text);
    c->edited = true;
    // The cursor goes behind the last character with nothing selected: for "abc" the start is 4
    // and the end 3.
    c->selectionStart = std::int32_t(c->text.size()) + 1;
    c->selectionEnd = std::int32_t(c->text.size());
  });
}

// The control is left only in the sense of being stored and accepted; the focus stays on it. A
// focus() on the same control right afterwards therefore raises no Selected event.
ScriptedRuntime& ScriptedRuntime::enter(int control, std::string_view text) {
  type(control, text);
  return queue([this, control] {
    ScriptedControl* c = top()->control(control);
    if (c && c->edited) leaveEditedControl(*top());
  });
}

// The value is stored at once instead of being marked as edited, so leaving the box later raises
// no second Accepted event on its account.
ScriptedRuntime& ScriptedRuntime::toggle(int control) {
  return queue([this, control] {
    ScriptedControl* c = userControl(control, "toggle");
    if (!c) return;
    moveFocus(*top(), control);
    c->selected = c->selected ? 0 : 1;
    top()->store(*c);
    top()->pending.push_back({event::Accepted, control});
  });
}

// Rows count from 1, so a list of 3 rows accepts 1 to 3. The row is checked before the focus
// moves: a bad row leaves the focus and any edited text as they were.
ScriptedControl* ScriptedRuntime::userRow(int control, std::int32_t row, const char* action) {
  ScriptedControl* c = userControl(control, action);
  if (!c) return nullptr;
  if (!c->list || row < 1 || row > c->list->rowCount()) {
    reportProblem(std::string(action) + ": control " + std::to_string(control) + " has no row " + std::to_string(row));
    return nullptr;
  }
  moveFocus(*top(), control);
  return c;
}

// The row is only noted in the control; the handler of NewSelection finds it through choice().
ScriptedRuntime& ScriptedRuntime::chooseRow(int list, std::int32_t row) {
  return queue([this, list, row] {
    ScriptedControl* c = userRow(list, row, "chooseRow");
    if (!c) return;
    c->selected = row;
    top()->pending.push_back({event::NewSelection, list});
  });
}

// The row's text counts as typed: NewSelection comes now, while the store and the Accepted event
// wait until the control is left.
ScriptedRuntime& ScriptedRuntime::chooseFromDropDown(int combo, std::int32_t row) {
  return queue([this, combo, row] {
    ScriptedControl* c = userRow(combo, row, "chooseFromDropDown");
    if (!c) return;
    c->text = c->fit(c->list->rowText(row));
    c->edited = true;
    top()->pending.push_back({event::NewSelection, combo});
  });
}

ScriptedRuntime& ScriptedRuntime::chooseTab(int sheet, std::int32_t ordinal) {
  return queue([this, sheet, ordinal] {
    ScriptedControl* c = userControl(sheet, "chooseTab");
    if (!c) return;
    // Selecting the tab comes first, so an ordinal that does not exist is reported without
    // disturbing the control being edited.
    if (!top()->selectTabOrdinal(*c, ordinal))
      return reportProblem("chooseTab: sheet " + std::to_string(sheet) + " has no tab " + std::to_string(ordinal));
    // Queues the edited control's Accepted event ahead of the sheet's NewSelection. The focus is
    // not moved to the sheet.
    leaveEditedControl(*top());
    top()->store(*c);
    top()->pending.push_back({event::NewSelection, sheet});
  });
}

// Takes the radio's number, but focus, value and events all belong to its option group.
ScriptedRuntime& ScriptedRuntime::chooseRadio(int radio) {
  return queue([this, radio] {
    ScriptedControl* r = userControl(radio, "chooseRadio");
    ScriptedControl* group = r ? top()->control(r->parent) : nullptr;
    if (!group) return;
    // The group's value is the radio's place among the group's radios in the description, from 1:
    // with radios 11, 12 and 13, choosing 12 gives 2. Radios of other groups in between are not
    // counted.
    std::int32_t ordinal = 0;
    for (const auto& d : top()->description().controls) {
      if (d.kind != ui::ControlKind::Radio || d.parent != group->description->name) continue;
      ++ordinal;
      if (d.number == radio) break;
    }
    moveFocus(*top(), group->number);
    group->selected = ordinal;
    top()->store(*group);
    top()->pending.push_back({event::Accepted, group->number});
  });
}

// The tests run in order of precedence: a registered alert key, then a pre-alert key, then the
// built-in meaning of Escape and Enter. Any other key only moves the focus and is remembered as
// the window's key code.
ScriptedRuntime& ScriptedRuntime::pressKey(int control, int code) {
  return queue([this, control, code] {
    ScriptedControl* c = userControl(control, "pressKey");
    if (!c) return;
    ScriptedWindow& w = *top();
    moveFocus(w, control);
    // Set before an event is queued, because both keyCode() in the handler and runDefaultAction
    // read it from the window.
    w.keyCode = code;
    // A control may have no description; it then has no registered keys. The const reference keeps
    // the temporary vector alive to the end of the action.
    const auto& alerts = c->description ? c->description->alertKeys : std::vector<int>();
    const auto& preAlerts = c->description ? c->description->preAlertKeys : std::vector<int>();
    if (std::find(alerts.begin(), alerts.end(), code) != alerts.end()) {
      // An alert handler sees the typed text in the bound field. The pre-alert branch below stores
      // nothing.
      if (c->edited) w.store(*c);
      w.pending.push_back({event::AlertKey, control});
    } else if (std::find(preAlerts.begin(), preAlerts.end(), code) != preAlerts.end()) {
      w.pending.push_back({event::PreAlertKey, control});
    } else if (code == key::Escape && !w.description().hasMenus()) {
      w.pending.push_back({event::CloseWindow, 0});  // a dialog's Escape closes it, as its frame does
    } else if (code == key::Enter && c->kind == ui::ControlKind::Text) {
      // An unregistered Enter is the box's own: a line break, no event.
      runDefaultAction(w, {event::PreAlertKey, control});
    } else if (code == key::Enter && c->kind == ui::ControlKind::Button) {
      w.pending.push_back({event::Accepted, control});  // the focused button is pressed
    } else if (code == key::Enter) {
      // Takes the first default button that is enabled and visible. The edited control is accepted
      // before the button, but the focus stays where it is, unlike with click().
      for (const auto& d : w.description().controls)
        if (d.isDefault && d.number && userControl(d.number, "default button")) {
          leaveEditedControl(w);
          w.pending.push_back({event::Accepted, d.number});
          break;
        }
    }
  });
}

// Each tick is its own script action, so the events of one are handled before the next runs, and a
// handler that changes or stops the timer affects the ticks still to come.
ScriptedRuntime& ScriptedRuntime::tick(int times) {
  for (int i = 0; i < times; ++i)
    queue([this] {
      ScriptedWindow& w = *top();
      if (w.timer <= 0 || w.minimized) return;
      // The clock moves before the event is queued, so the handler already sees the later time. A
      // timer of 50 ticked 3 times advances it by 150 hundredths in all.
      clock::current().advance(w.timer);
      w.pending.push_back({event::Timer, 0});
    });
  return *this;
}

// Concerns the window as a whole, hence control 0; the focused control does not change and its
// typed text is not stored.
ScriptedRuntime& ScriptedRuntime::loseFocus() {
  return queue([this] { top()->pending.push_back({event::LoseFocus, 0}); });
}

ScriptedRuntime& ScriptedRuntime::gainFocus() {
  return queue([this] { top()->pending.push_back({event::GainFocus, 0}); });
}

// Raises no event; the flag only makes tick() do nothing until restore().
ScriptedRuntime& ScriptedRuntime::minimize() {
  return queue([this] { top()->minimized = true; });
}

ScriptedRuntime& ScriptedRuntime::restore() {
  return queue([this] { top()->minimized = false; });
}

// Does not set closeRequested, so if the application suppresses this close the script carries on
// with its next action.
ScriptedRuntime& ScriptedRuntime::closeWindowByUser() {
  return queue([this] {
    storeEditedControl(*top());  // the program sees what was typed, as for a menu command
    top()->pending.push_back({event::CloseWindow, 0});
  });
}

// By the time the check runs, the events of earlier actions have been delivered and handled, and
// the window is still open to be read.
ScriptedRuntime& ScriptedRuntime::then(std::function<void(ScriptedRuntime&)> check) {
  return queue([this, check = std::move(check)] { check(*this); });
}

// Answers are used up in the order queued, separately from the script, so they may be set up well
// before the box that takes them.
ScriptedRuntime& ScriptedRuntime::answerMessageBox(MessageButton button) {
  messageAnswers_.push_back(button);
  return *this;
}

ScriptedRuntime& ScriptedRuntime::answerFileDialog(std::string name) {
  fileAnswers_.push_back(std::move(name));
  return *this;
}

ScriptedRuntime& ScriptedRuntime::cancelFileDialog() {
  // An entry without a value means cancelled. That differs from an empty queue, which fileDialog
  // reports as a problem.
  fileAnswers_.push_back(std::nullopt);
  return *this;
}

void ScriptedRuntime::setProfile(std::string_view file, std::string_view section, std::string_view key,
                                 std::string_view value) {
  profile_[profileKey(file, section, key)] = std::string(value);
}

// Keeps a missing key apart from one whose value is empty; readProfile falls back to its default
// only for the missing one.
std::optional<std::string> ScriptedRuntime::profile(std::string_view file, std::string_view section,
                                                    std::string_view key) const {
  auto it = profile_.find(profileKey(file, section, key));
  if (it == profile_.end()) return std::nullopt;
  return it->second;
}

std::string ScriptedRuntime::readProfile(std::string_view file, std::string_view section, std::string_view key,
                                         std::string_view defaultValue) {
  return profile(file, section, key).value_or(std::string(defaultValue));
}

// Writes to the map that setProfile fills, so a test can read the application's settings back with
// profile().
bool ScriptedRuntime::writeProfile(std::string_view file, std::string_view section, std::string_view key,
                                   std::string_view value) {
  setProfile(file, section, key, value);
  return true;
}

// The readers from here on look at the current window only. With no window or no such control they
// give an empty, false or zero result and report nothing, so a test should check exists() where
// that difference matters.
std::string ScriptedRuntime::currentWindowName() const { return top() ? top()->name() : std::string(); }
bool ScriptedRuntime::exists(int control) const { return find(control) != nullptr; }

std::string ScriptedRuntime::text(int control) const {
  const ScriptedControl* c = find(control);
  return c ? c->text : std::string();
}

bool ScriptedRuntime::enabled(int control) const {
  const ScriptedControl* c = find(control);
  return c && c->enabled;
}

bool ScriptedRuntime::visible(int control) const {
  const ScriptedControl* c = find(control);
  return c && c->visible;
}

// Any nonzero selection counts, so on a list this tells whether a row is selected.
bool ScriptedRuntime::checked(int control) const {
  const ScriptedControl* c = find(control);
  return c && c->selected != 0;
}

int ScriptedRuntime::focusedControl() const { return top() ? top()->focus : 0; }

std::vector<std::string> ScriptedRuntime::rows(int control) const {
  const ScriptedControl* c = find(control);
  return c ? top()->rows(*c) : std::vector<std::string>();
}

std::vector<std::pair<int, std::string>> ScriptedRuntime::tabs(int sheet) const {
  std::vector<std::pair<int, std::string>> out;
  if (!top()) return out;
  for (const ScriptedControl* t : top()->tabs(sheet)) out.emplace_back(t->number, t->text);
  return out;
}

}  // namespace quillet::runtime
