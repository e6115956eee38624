// The "show" action: the current window's state in a stable text form,
// described in the --help text.
#include <string>

#include "runtime/control_numbers.h"
#include "tools/quillet-play/player.h"
#include "ui/window_description.h"

namespace quillet::play {

namespace {

using ui::ControlKind;

// Puts a text in quotes on one output line: a CR LF pair becomes \n, and quotes and backslashes
// get a backslash in front, so that a quote inside the text cannot be taken for its end. A CR or
// LF standing alone is copied unchanged.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else if (text[i] == '"' || text[i] == '\\') {
      out += '\\';
      out += text[i];
    } else {
      out += text[i];
    }
  }
  return out + "\"";
}

void printTabs(Player& p, const ui::ControlDescription& sheet) {
  runtime::ScriptedRuntime& r = p.rt();
  std::string line = sheet.name + ":";
  auto tabs = r.tabs(sheet.number);
  std::int32_t selected = r.choice(sheet.number);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The runtime counts choices from 1 and the vector from 0. With choice 2, the tab at index 1
    // gets the brackets; with 0, none does.
    bool mark = std::int32_t(i) + 1 == selected;
    line += std::string(" ") + (mark ? "[" : "") + tabs[i].second + (mark ? "]" : "");
  }
  std::fprintf(p.out(), "%s\n", line.c_str());
}

// Prints the number of rows, then each row as the runtime gives it, without quotes. The selection
// is counted from 1 here too, so a choice of 0 marks no row.
void printList(Player& p, const ui::ControlDescription& list) {
  runtime::ScriptedRuntime& r = p.rt();
  std::vector<std::string> rows = r.rows(list.number);
  std::int32_t selected = r.choice(list.number);
  std::fprintf(p.out(), "%s: %zu %s\n", list.name.c_str(), rows.size(), rows.size() == 1 ? "row" : "rows");
  for (std::size_t i = 0; i < rows.size(); ++i)
    std::fprintf(p.out(), "  %s %s\n", std::int32_t(i) + 1 == selected ? ">" : " ", rows[i].c_str());
}

void printOption(Player& p, const ui::WindowDescription& w, const ui::ControlDescription& group) {
  std::int32_t chosen = p.rt().choice(group.number);
  std::string name = "none";
  std::int32_t ordinal = 0;
  for (const auto& c : w.controls)
    if (c.kind == ControlKind::Radio && c.parent == group.name && ++ordinal == chosen) name = c.name;
  std::fprintf(p.out(), "%s: %s\n", group.name.c_str(), name.c_str());
}

void printCombo(Player& p, const ui::ControlDescription& combo) {
  runtime::ScriptedRuntime& r = p.rt();
  std::string line = combo.name + ": " + quoted(r.text(combo.number));
  std::vector<std::string> rows = r.rows(combo.number);
  if (!rows.empty()) {
    line += " (drop-down:";
    for (const std::string& row : rows) line += " " + quoted(row);
    line += ")";
  }
  std::fprintf(p.out(), "%s\n", line.c_str());
}

// Number 0 means no control. A control that is not described or has no name is still told apart by
// its number, as in "control 12".
std::string controlName(const ui::WindowDescription& w, int number) {
  if (number == 0) return "none";
  const ui::ControlDescription* c = w.control(number);
  return c && !c->name.empty() ? c->name : "control " + std::to_string(number);
}

// Prints what has been added since the last show and moves the player's counters past it, so a
// second show straight after prints none of it again. All new boxes come before all new file
// dialogs, whichever was shown first.
void printDialogsSeen(Player& p) {
  runtime::ScriptedRuntime& r = p.rt();
  const auto& boxes = r.messageBoxes();
  for (; p.shownBoxes < boxes.size(); ++p.shownBoxes) {
    const auto& b = boxes[p.shownBoxes];
    std::fprintf(p.out(), "box %s: %s\n", quoted(b.caption).c_str(), quoted(b.text).c_str());
  }
  const auto& dialogs = r.fileDialogs();
  for (; p.shownDialogs < dialogs.size(); ++p.shownDialogs) {
    const auto& d = dialogs[p.shownDialogs];
    std::string line = std::string("file-dialog ") + (d.style == runtime::FileDialogStyle::Open ? "open " : "save ") +
                       quoted(d.title);
    if (!d.hint.empty()) line += " hint " + quoted(d.hint);
    // A dialog without an answer was cancelled; an answer is quoted, so a file named cancelled
    // still looks different.
    line += " -> " + (d.answer ? quoted(*d.answer) : std::string("cancelled"));
    std::fprintf(p.out(), "%s\n", line.c_str());
  }
}

}  // namespace

// Walks the controls in the order of the window description and asks the runtime for the state of
// each by its number. Without a described current window only the heading and the boxes and
// dialogs are printed.
void PrintShow(Player& p, int) {
  runtime::ScriptedRuntime& r = p.rt();
  const ui::DescriptionFile* file = ui::windowDescription(runtime::kWindowDescription);
  const ui::WindowDescription* w = file ? file->window(r.currentWindowName()) : nullptr;
  std::fprintf(p.out(), "--- %s\n", w ? w->name.c_str() : "no window");
  if (w) {
    std::fprintf(p.out(), "title: %s\n", quoted(r.caption(0)).c_str());
    std::string disabled;
    for (const ui::ControlDescription& c : w->controls) {
      // Number 0 addresses the window itself, as in the caption call above, so such a control has
      // no state of its own to ask for.
      if (c.number == 0) continue;
      switch (c.kind) {
        case ControlKind::Sheet: printTabs(p, c); break;
        case ControlKind::List: printList(p, c); break;
        case ControlKind::Option: printOption(p, *w, c); break;
        case ControlKind::Combo: printCombo(p, c); break;
        case ControlKind::Entry:
        case ControlKind::Text:
          std::fprintf(p.out(), "%s: %s\n", c.name.c_str(), quoted(r.text(c.number)).c_str());
          break;
        case ControlKind::Check:
          std::fprintf(p.out(), "%s: %s\n", c.name.c_str(), r.checked(c.number) ? "on" : "off");
          break;
        case ControlKind::String:
          std::fprintf(p.out(), "%s: %s\n", c.name.c_str(), quoted(r.caption(c.number)).c_str());
          break;
        // Kinds without a case get no line of their own; buttons and menu items appear only in the
        // disabled list gathered below.
        default: break;
      }
      if ((c.kind == ControlKind::Button || c.kind == ControlKind::Item) && !r.enabled(c.number))
        disabled += " " + c.name;
    }
    // Each name was added with a space in front, so the format has none after the colon.
    std::fprintf(p.out(), "disabled:%s\n", disabled.empty() ? " none" : disabled.c_str());
    std::fprintf(p.out(), "focus: %s\n", controlName(*w, r.focusedControl()).c_str());
  }
  printDialogsSeen(p);
}

}  // namespace quillet::play
