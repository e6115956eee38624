/*
 * Parses line-based window descriptions into DescriptionFile objects and caches the embedded ones
 * by name. Each line is split into tokens; its first token selects a description, a window or a
 * control, and the remaining tokens are applied as attributes to that object. A control belongs to
 * the window line last read, so the order of lines matters. The first bad line rejects the whole
 * text, which is why the helpers may leave half-filled output behind when they return false.
 * windowDescription is the cached entry point, and its mutex guards the only changing state that
 * calls share.
 */
#include "ui/window_description.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>

#include "base/ascii.h"
#include "resources/embedded.h"

namespace quillet::ui {
namespace {

// One "key=value" or bare flag of a line.
struct Token {
  std::string key;
  std::string value;
  // Tells "text=" with an empty value from the bare flag "text"; flags are accepted only without a
  // value.
  bool hasValue = false;
};

// Expects i at the opening quote and leaves it just past the closing one. A backslash takes the
// next character as it is, except that \t becomes a tab, so a quote can be part of the value.
// Returns false when the line ends before the closing quote.
bool readQuoted(std::string_view line, std::size_t& i, std::string& out) {
  ++i;  // opening quote
  while (i < line.size()) {
    char c = line[i++];
    if (c == '"') return true;
    if (c == '\\' && i < line.size()) {
      char e = line[i++];
      out += e == 't' ? '\t' : e;
    } else {
      out += c;
    }
  }
  return false;
}

// The line entry no=3 text="Last name" readonly gives four tokens. A quote has meaning only
// directly after "=", so a value with blanks must be quoted from its start. Each pass consumes at
// least one character, even for a stray "=", so the loop ends.
bool tokenize(std::string_view line, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Token t;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=') t.key += line[i++];
    if (i < line.size() && line[i] == '=') {
      ++i;
      t.hasValue = true;
      if (i < line.size() && line[i] == '"') {
        if (!readQuoted(line, i, t.value)) return false;
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.value += line[i++];
      }
    }
    tokens.push_back(std::move(t));
  }
  return true;
}

// Accepts a number only if it fills the whole text: "-5" passes, while "", "+5" and "12px" fail.
// For "12px" out has already been set to 12, so callers must drop it on false.
bool toInt(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> splitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    // After the last comma the count is huge and substr cuts it to what is left. Empty parts are
    // kept, so "1,,2" gives three and an empty text gives one; the number parsers then refuse
    // them.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// "natural" leaves its side without a value: "natural,20" gives an empty a and b = 20. Callers
// that need real numbers must check both sides themselves.
bool toPair(std::string_view text, std::optional<int>& a, std::optional<int>& b) {
  auto parts = splitCommas(text);
  if (parts.size() != 2) return false;
  std::optional<int>* out[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    if (parts[k] == "natural") {
      out[k]->reset();
      continue;
    }
    int v = 0;
    if (!toInt(parts[k], v)) return false;
    *out[k] = v;
  }
  return true;
}

// "1/3,1": two fractions between 0 and 1.
bool toShare(std::string_view text, Share& out) {
  auto parts = splitCommas(text);
  if (parts.size() != 2) return false;
  double* into[2] = {&out.width, &out.height};
  for (int k = 0; k < 2; ++k) {
    std::string_view part = parts[k];
    std::size_t slash = part.find('/');
    // The denominator 1 lets a part without a slash stand for itself, so "1/3,1" gives a third of
    // the width and the full height.
    int above = 0, below = 1;
    if (!toInt(part.substr(0, slash), above)) return false;
    if (slash != std::string_view::npos && !toInt(part.substr(slash + 1), below)) return false;
    // Rules out division by zero and keeps the share between 0 and 1; "3/2" and "2" are refused.
    if (below <= 0 || above < 0 || above > below) return false;
    *into[k] = double(above) / below;
  }
  return true;
}

// Appends to out, so a second "alert" on the same line adds keys instead of replacing the earlier
// ones.
bool toIntList(std::string_view text, std::vector<int>& out) {
  for (auto part : splitCommas(text)) {
    int v = 0;
    if (!toInt(part, v)) return false;
    out.push_back(v);
  }
  return true;
}

// Slots keep the order in which they are written. A text slot carries its size in its name:
// "text20" has size 20, while "text" and "text0" are refused.
bool toBinds(std::string_view text, std::vector<BindSlot>& out) {
  for (auto part : splitCommas(text)) {
    BindSlot slot;
    if (part == "byte") slot.kind = BindKind::Byte;
    else if (part == "short") slot.kind = BindKind::Short;
    else if (part == "long") slot.kind = BindKind::Long;
    else if (part == "list") slot.kind = BindKind::List;
    else if (part.starts_with("text") && toInt(part.substr(4), slot.size) && slot.size > 0) slot.kind = BindKind::Text;
    else return false;
    out.push_back(slot);
  }
  return true;
}

const std::map<std::string_view, ControlKind>& controlKinds() {
  static const std::map<std::string_view, ControlKind> kinds = {
      {"menu", ControlKind::Menu},     {"item", ControlKind::Item},     {"separator", ControlKind::Separator},
      {"image", ControlKind::Image},   {"region", ControlKind::Region}, {"sheet", ControlKind::Sheet},
      {"tab", ControlKind::Tab},       {"option", ControlKind::Option}, {"radio", ControlKind::Radio},
      {"button", ControlKind::Button}, {"list", ControlKind::List},     {"panel", ControlKind::Panel},
      {"prompt", ControlKind::Prompt}, {"string", ControlKind::String}, {"entry", ControlKind::Entry},
      {"check", ControlKind::Check},   {"combo", ControlKind::Combo},   {"text", ControlKind::Text},
  };
  return kinds;
}

// Font attributes are shared by windows and controls.
bool applyFont(const Token& t, FontDescription& font, bool& known) {
  // Two results are needed: known says whether the token was a font attribute, the return value
  // whether it could be read. "points=abc" fails at once, whereas "bold=1" comes back as unknown
  // and is then refused by the caller's own checks.
  known = true;
  if (t.key == "font" && t.hasValue) font.face = t.value;
  else if (t.key == "points" && t.hasValue) return toInt(t.value, font.points);
  else if (t.key == "bold" && !t.hasValue) font.bold = true;
  else if (t.key == "color" && t.hasValue) font.color = t.value;
  else known = false;
  return true;
}

bool applyWindow(const Token& t, WindowDescription& w) {
  bool known = false;
  if (!applyFont(t, w.font, known)) return false;
  if (known) return true;
  std::optional<int> a, b;
  if (t.key == "title" && t.hasValue) w.title = t.value;
  else if (t.key == "size" && t.hasValue) {
    // A window needs both numbers, so "natural" is refused here although a control's size allows
    // it.
    if (!toPair(t.value, a, b) || !a || !b) return false;
    w.width = *a;
    w.height = *b;
  } else if (t.key == "timer" && t.hasValue) return toInt(t.value, w.timer);
  else if (t.hasValue) return false;
  else if (t.key == "centered") w.centered = true;
  else if (t.key == "systemmodal") w.systemModal = true;
  else if (t.key == "maxbox") w.maximizeBox = true;
  else if (t.key == "sysmenu") w.systemMenu = true;
  else if (t.key == "resizable") w.resizable = true;
  else if (t.key == "grey") w.grey = true;
  else return false;
  return true;
}

bool applyControlValue(const Token& t, ControlDescription& c) {
  const std::string& v = t.value;
  std::optional<int> a, b;
  // 0 marks a control without a number, so it cannot be given explicitly.
  if (t.key == "no") return toInt(v, c.number) && c.number > 0;
  if (t.key == "at") {
    if (!toPair(v, a, b) || !a || !b) return false;
    c.x = *a;
    c.y = *b;
    // Keeps "at=0,0" distinct from a control that was given no position.
    c.hasPosition = true;
    return true;
  }
  if (t.key == "size") return toPair(v, c.width, c.height);
  if (t.key == "alert") return toIntList(v, c.alertKeys);
  if (t.key == "prealert") return toIntList(v, c.preAlertKeys);
  if (t.key == "bind") return toBinds(v, c.binds);
  if (t.key == "bevel") return toInt(v, c.bevel);
  if (t.key == "drop") return toInt(v, c.dropRows);
  if (t.key == "move") return toShare(v, c.move);
  if (t.key == "grow") return toShare(v, c.grow);
  std::string* field = t.key == "name"      ? &c.name
                       : t.key == "in"      ? &c.parent
                       : t.key == "text"    ? &c.text
                       : t.key == "picture" ? &c.picture
                       : t.key == "icon"    ? &c.icon
                       : t.key == "tip"     ? &c.tip
                       : t.key == "tipkey"  ? &c.tipKey
                       : t.key == "access"  ? &c.access
                       : t.key == "format"  ? &c.format
                       : t.key == "key"     ? &c.shortcut
                       : t.key == "action"  ? &c.action
                                            : nullptr;
  if (!field) return false;
  *field = v;
  return true;
}

bool applyControl(const Token& t, ControlDescription& c) {
  bool known = false;
  if (!applyFont(t, c.font, known)) return false;
  if (known) return true;
  // Attributes with a value and bare flags are looked up separately, so "wrap=1" and a bare "tip"
  // are both refused.
  if (t.hasValue) return applyControlValue(t, c);
  bool* flag = t.key == "default"     ? &c.isDefault
               : t.key == "vscroll"   ? &c.vscroll
               : t.key == "hscroll"   ? &c.hscroll
               : t.key == "wrap"      ? &c.wrap
               : t.key == "readonly"  ? &c.readOnly
               : t.key == "textright" ? &c.textRight
                                      : nullptr;
  if (!flag) return false;
  *flag = true;
  return true;
}

bool parseLine(std::string_view line, std::optional<DescriptionFile>& file, std::string& why) {
  std::vector<Token> tokens;
  if (!tokenize(line, tokens)) {
    why = "unterminated text";
    return false;
  }
  if (tokens.empty()) return true;
  const Token& head = tokens.front();
  if (head.key == "description") {
    if (file || tokens.size() != 2 || tokens[1].hasValue) {
      why = "bad description line";
      return false;
    }
    // From here on file is set, which makes a second description line an error and allows window
    // lines to follow.
    file.emplace().name = tokens[1].key;
    return true;
  }
  if (!file) {
    why = "no description line first";
    return false;
  }
  if (head.key == "window") {
    if (tokens.size() < 2 || tokens[1].hasValue) {
      why = "window without a name";
      return false;
    }
    WindowDescription& w = file->windows.emplace_back();
    w.name = tokens[1].key;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
      if (!applyWindow(tokens[i], w)) {
        why = "bad window attribute " + tokens[i].key;
        return false;
      }
    }
    return true;
  }
  auto kind = controlKinds().find(head.key);
  if (kind == controlKinds().end() || head.hasValue || file->windows.empty()) {
    why = "unknown line " + head.key;
    return false;
  }
  // The control is built apart from the window and added only after the checks below, so it can
  // neither clash with itself nor be its own parent.
  ControlDescription c;
  c.kind = kind->second;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (!applyControl(tokens[i], c)) {
      why = "bad attribute " + tokens[i].key;
      return false;
    }
  }
  WindowDescription& w = file->windows.back();
  // Controls without a number may repeat freely; the same number may still be used in another
  // window.
  if (c.number != 0 && w.control(c.number)) {
    why = "control number used twice";
    return false;
  }
  // The parent must stand on an earlier line of the same window. Parents therefore come before
  // their children in controls, and no cycle can arise.
  if (!c.parent.empty() && !w.controlNamed(c.parent)) {
    why = "unknown parent " + c.parent;
    return false;
  }
  w.controls.push_back(std::move(c));
  return true;
}

}  // namespace

// Numbers below 1 find nothing; otherwise 0 would match the first control that has no number. The
// pointer leads into controls and is valid only until that vector changes.
const ControlDescription* WindowDescription::control(int number) const {
  if (number <= 0) return nullptr;
  for (const auto& c : controls)
    if (c.number == number) return &c;
  return nullptr;
}

bool WindowDescription::hasMenus() const {
  for (const auto& c : controls)
    if (c.kind == ControlKind::Menu) return true;
  return false;
}

// Names are not checked for duplicates, so the first control with the name wins.
const ControlDescription* WindowDescription::controlNamed(std::string_view wanted) const {
  for (const auto& c : controls)
    if (!c.name.empty() && c.name == wanted) return &c;
  return nullptr;
}

// The slots follow the order of the controls and, within each, of its bind list, so moving a
// control line shifts the position of later slots.
std::vector<BindSlot> WindowDescription::bindSlots() const {
  std::vector<BindSlot> slots;
  for (const auto& c : controls) slots.insert(slots.end(), c.binds.begin(), c.binds.end());
  return slots;
}

const WindowDescription* DescriptionFile::window(std::string_view wanted) const {
  for (const auto& w : windows)
    if (w.name == wanted) return &w;
  return nullptr;
}

std::optional<DescriptionFile> parseWindowDescription(std::string_view text, std::string* error) {
  std::optional<DescriptionFile> file;
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // text.
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // Only a "#" that comes first makes a comment; later in a line it is part of a token.
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::string why;
    if (!parseLine(line, file, why)) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    }
  }
  // Reached without a file when the text holds nothing but blank lines and comments.
  if (!file && error) *error = "no description line";
  return file;
}

const DescriptionFile* windowDescription(std::string_view name) {
  // Description "file$name" lives in windows/<file>.qwd.
  static std::mutex mutex;
  // Entries are never removed, so a returned pointer stays valid while the map exists. std::less<>
  // allows the lookup by string_view without building a string.
  static std::map<std::string, std::unique_ptr<DescriptionFile>, std::less<>> parsed;
  std::lock_guard lock(mutex);
  // A failed name is stored as a null pointer, so later calls return nullptr without parsing
  // again.
  if (auto it = parsed.find(name); it != parsed.end()) return it->second.get();
  std::unique_ptr<DescriptionFile> result;
  const std::string file = base::lowerAscii(name.substr(0, name.find('$')));
  if (auto data = resources::embeddedFile("windows/" + file + ".qwd")) {
    auto description = parseWindowDescription(*data);
    // The description line must carry the full requested name, including the "$" part, in the same
    // case. A file that does not parse ends up as nullptr as well, and its error text is not kept.
    if (description && description->name == name) result = std::make_unique<DescriptionFile>(std::move(*description));
  }
  return parsed.emplace(std::string(name), std::move(result)).first->second.get();
}

}  // namespace quillet::ui
