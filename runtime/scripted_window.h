// The state of one window of the scripted runtime: its controls as built
// from the window description, with what each shows, and the window's own
// title, icon, timer, focus and waiting events.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runtime/binding.h"
#include "runtime/window_runtime.h"
#include "ui/picture.h"
#include "ui/window_description.h"

namespace quillet::runtime {

struct ScriptedControl {
  int number = 0;
  ui::ControlKind kind = ui::ControlKind::String;
  const ui::ControlDescription* description = nullptr;  // null for created tabs
  int parent = 0;      // number of the sheet or option group it belongs to
  std::string text;    // what it shows: entry text, caption, prompt
  std::string image;   // image control's picture
  bool enabled = true;
  bool visible = true;
  bool edited = false;         // typed into since its last refresh or store
  std::int32_t selected = 0;   // list row, option ordinal, check box 1/0
  int selectedTab = 0;         // sheet: number of the selected tab
  std::int32_t selectionStart = 1;
  std::int32_t selectionEnd = 0;
  std::vector<Binding> bindings;
  const ListSource* list = nullptr;
  std::optional<ui::Picture> picture;  // an entry's display picture

  // Field size an entry or text box accepts (0: no limit).
  std::size_t capacity() const;
  // `text` cut to what the control accepts, on a character boundary.
  std::string fit(std::string_view text) const;
};

class ScriptedWindow {
 public:
  // Builds the window; false in `ok` when `bindings` do not match the
  // description's bound controls.
  ScriptedWindow(const ui::WindowDescription& description, std::vector<Binding> bindings, bool& ok);

  const ui::WindowDescription& description() const { return *description_; }
  const std::string& name() const { return description_->name; }

  ScriptedControl* control(int number);
  const ScriptedControl* control(int number) const;

  // The tabs of `sheet` in the order they stand on it.
  std::vector<const ScriptedControl*> tabs(int sheet) const;
  // Selects the tab of that ordinal (1-based); false when there is none.
  bool selectTabOrdinal(ScriptedControl& sheet, std::int32_t ordinal);
  std::int32_t tabOrdinal(const ScriptedControl& sheet) const;

  void createTab(int number, int sheet);
  void destroy(int number);

  void refresh(ScriptedControl& c);
  void store(ScriptedControl& c);
  void refreshAll();
  void storeAll();

  // Rows a list box or combo drop-down shows.
  std::vector<std::string> rows(const ScriptedControl& c) const;

  std::string title;
  std::string icon;
  int timer = 0;
  bool minimized = false;  // its timer stands still
  int focus = 0;
  std::deque<LoopEvent> pending;
  LoopEvent current;
  bool hasCurrent = false;
  bool suppressed = false;
  bool ended = false;
  bool closeRequested = false;
  int keyCode = 0;

 private:
  const ui::WindowDescription* description_;
  std::vector<ScriptedControl> controls_;
};

}  // namespace quillet::runtime
