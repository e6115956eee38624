/*
 * Builds a window's controls from its description and moves values between them and their bound
 * variables. The constructor hands out the bindings in layout order and, when they match,
 * refreshes the controls; after that refresh() copies variable to control and store() copies
 * control to variable, both going by the control's first binding. A selected tab is held as a
 * control number but its bound variable holds a 1-based ordinal, so selectTabOrdinal() and
 * tabOrdinal() convert between the two. The controls live in one vector, so pointers from
 * control() and tabs() must not be kept across createTab() or destroy().
 */
#include "runtime/scripted_window.h"

#include <algorithm>

#include "base/fixed_text.h"
#include "base/utf8.h"
#include "runtime/list_source.h"

namespace quillet::runtime {
namespace {

// Text must agree in size as well as kind: a slot of size 20 refuses a binding of size 30.
bool matches(const ui::BindSlot& slot, const Binding& binding) {
  switch (slot.kind) {
    case ui::BindKind::Text: return binding.kind() == Binding::Kind::Text && binding.size() == std::size_t(slot.size);
    case ui::BindKind::Byte: return binding.kind() == Binding::Kind::Byte;
    case ui::BindKind::Short: return binding.kind() == Binding::Kind::Short;
    case ui::BindKind::Long: return binding.kind() == Binding::Kind::Long;
    case ui::BindKind::List: return binding.kind() == Binding::Kind::List;
  }
  return false;
}

bool takesText(ui::ControlKind kind) {
  return kind == ui::ControlKind::Entry || kind == ui::ControlKind::Combo || kind == ui::ControlKind::Text;
}

}  // namespace

std::size_t ScriptedControl::capacity() const {
  // A bound text variable's size wins over the picture's length, which counts only without one.
  if (!bindings.empty() && bindings[0].kind() == Binding::Kind::Text) return bindings[0].size();
  if (picture) return picture->typedLength();
  return 0;
}

std::string ScriptedControl::fit(std::string_view value) const {
  std::size_t size = capacity() ? base::utf8PrefixLength(value, capacity()) : value.size();
  return std::string(value.substr(0, size));
}

ScriptedWindow::ScriptedWindow(const ui::WindowDescription& description, std::vector<Binding> bindings, bool& ok)
    : description_(&description) {
  ok = true;
  std::size_t next = 0;
  for (const auto& d : description.controls) {
    ScriptedControl c;
    c.number = d.number;
    c.kind = d.kind;
    c.description = &d;
    c.text = d.text;
    if (d.kind == ui::ControlKind::Image) c.image = d.picture;
    else if (!d.picture.empty()) c.picture = ui::parsePicture(d.picture);
    if (!d.parent.empty()) {
      const auto* parent = description.controlNamed(d.parent);
      c.parent = parent ? parent->number : 0;
    }
    for (const auto& slot : d.binds) {
      if (next >= bindings.size() || !matches(slot, bindings[next])) ok = false;
      else c.bindings.push_back(bindings[next]);
      // Advances even after a mismatch, so later slots keep their own positions and the final
      // count exposes surplus bindings.
      ++next;
    }
    if (d.kind == ui::ControlKind::Tab && c.parent) {
      // Finds only controls already added, so a sheet must precede its tabs in the description;
      // its first numbered tab becomes the selected one.
      ScriptedControl* sheet = control(c.parent);
      if (sheet && sheet->selectedTab == 0) sheet->selectedTab = c.number;
    }
    controls_.push_back(std::move(c));
  }
  if (next != bindings.size()) ok = false;
  title = description.title;
  timer = description.timer;
  // Waits until all controls exist, because an option group counts its radios and a sheet its
  // tabs.
  if (ok) refreshAll();
}

ScriptedControl* ScriptedWindow::control(int number) {
  if (number <= 0) return nullptr;
  for (auto& c : controls_)
    if (c.number == number) return &c;
  return nullptr;
}

const ScriptedControl* ScriptedWindow::control(int number) const {
  return const_cast<ScriptedWindow*>(this)->control(number);
}

// Hidden tabs count towards the ordinals; tabs numbered 0 are passed over.
std::vector<const ScriptedControl*> ScriptedWindow::tabs(int sheet) const {
  std::vector<const ScriptedControl*> out;
  for (const auto& c : controls_)
    if (c.kind == ui::ControlKind::Tab && c.parent == sheet && c.number) out.push_back(&c);
  return out;
}

bool ScriptedWindow::selectTabOrdinal(ScriptedControl& sheet, std::int32_t ordinal) {
  auto all = tabs(sheet.number);
  // An ordinal out of range leaves the selection as it was.
  if (ordinal < 1 || ordinal > std::int32_t(all.size())) return false;
  sheet.selectedTab = all[ordinal - 1]->number;
  return true;
}

std::int32_t ScriptedWindow::tabOrdinal(const ScriptedControl& sheet) const {
  auto all = tabs(sheet.number);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->number == sheet.selectedTab) return std::int32_t(i) + 1;
  return 0;
}

void ScriptedWindow::createTab(int number, int sheet) {
  if (control(number) || !control(sheet)) return;
  ScriptedControl c;
  c.number = number;
  c.kind = ui::ControlKind::Tab;
  c.parent = sheet;
  c.visible = false;
  controls_.push_back(std::move(c));
}

void ScriptedWindow::destroy(int number) {
  auto it = std::find_if(controls_.begin(), controls_.end(), [number](const auto& c) { return c.number == number; });
  if (it == controls_.end()) return;
  // Read before the erase, which invalidates the iterator.
  int parent = it->parent;
  controls_.erase(it);
  if (focus == number) focus = 0;
  // A sheet whose selected tab goes selects its first tab.
  if (ScriptedControl* sheet = control(parent); sheet && sheet->selectedTab == number) {
    auto rest = tabs(parent);
    sheet->selectedTab = rest.empty() ? 0 : rest.front()->number;
    // Keeps the bound variable in step: with tabs 5, 6 and 7, destroying the selected 5 selects 6
    // and stores ordinal 1.
    store(*sheet);
  }
}

void ScriptedWindow::refresh(ScriptedControl& c) {
  for (const Binding& b : c.bindings)
    if (b.kind() == Binding::Kind::List) c.list = b.listSource();
  // A list in first place leaves no value to show; a list bound after a value has been picked up
  // above.
  if (c.bindings.empty() || c.bindings[0].kind() == Binding::Kind::List) return;
  const Binding& b = c.bindings[0];
  switch (c.kind) {
    case ui::ControlKind::Check: c.selected = b.number() != 0 ? 1 : 0; break;
    case ui::ControlKind::Option: {
      std::int64_t v = b.number();
      std::int64_t radios = 0;
      // Counts the group's radios to bound the value: with three radios, 4 selects none.
      for (const auto& r : controls_) radios += r.kind == ui::ControlKind::Radio && r.parent == c.number;
      c.selected = v >= 1 && v <= radios ? std::int32_t(v) : 0;
      break;
    }
    case ui::ControlKind::Sheet: selectTabOrdinal(c, std::int32_t(b.number())); break;
    default:
      // Numbers in entries show through their picture (dates, times).
      if (takesText(c.kind)) c.text = b.isNumber() && c.picture ? ui::FORMAT(b.number(), *c.picture) : b.text();
      break;
  }
  c.edited = false;
}

void ScriptedWindow::store(ScriptedControl& c) {
  if (c.bindings.empty() || c.bindings[0].kind() == Binding::Kind::List) return;
  const Binding& b = c.bindings[0];
  switch (c.kind) {
    case ui::ControlKind::Check: b.setNumber(c.selected ? 1 : 0); break;
    case ui::ControlKind::Option: b.setNumber(c.selected); break;
    case ui::ControlKind::Sheet: b.setNumber(tabOrdinal(c)); break;
    default:
      // Other kinds, such as buttons, never write their caption into a variable.
      if (!takesText(c.kind)) break;
      if (b.isNumber() && c.picture) b.setNumber(ui::DEFORMAT(c.text, *c.picture));
      else b.store(c.text);
      break;
  }
  c.edited = false;
}

void ScriptedWindow::refreshAll() {
  for (auto& c : controls_) refresh(c);
}

void ScriptedWindow::storeAll() {
  for (auto& c : controls_) store(c);
}

std::vector<std::string> ScriptedWindow::rows(const ScriptedControl& c) const {
  std::vector<std::string> out;
  if (!c.list) return out;
  // Rows are numbered from 1, so row 1 lands at index 0 of the result.
  for (std::int32_t i = 1; i <= c.list->rowCount(); ++i) out.push_back(c.list->rowText(i));
  return out;
}

}  // namespace quillet::runtime
