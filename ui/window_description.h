// The window description: the fixed layouts of the program's windows, read
// from a text file compiled into the program (resources/data/windows/).
// Both window runtimes build their windows from these structs.
//
// Format, one item per line; "#" starts a comment line:
//
//   description quillet$quillet
//   window DISPLAYQUILLET$WINDOW size=402,230 font="MS Sans Serif" points=8 timer=20 ...
//   <kind> no=<number> name=<Name> in=<ParentName> at=<x>,<y> size=<w>,<h> key=value ...
//
// Every line after a "window" line belongs to that window, in layout order.
// In a resizable window, "move=" and "grow=" say how a control follows the
// window beyond its layout size: the fractions ("1/3", "1", "0") of the extra
// width and height added to its position and to its size.
// Values are bare words or "quoted" texts with the escapes \" \\ \t. A
// size may be "natural" in either dimension (natural,12). Flags are bare
// words without "=". Positions and sizes are dialog units of the window's
// font, relative to the client area.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::ui {

enum class ControlKind {
  Menu,       // a menu of the menu bar (in= another menu for a submenu)
  Item,       // a menu item
  Separator,  // a menu separator line
  Image,
  Region,     // invisible, takes mouse clicks
  Sheet,      // tab sheet
  Tab,        // tab of a sheet
  Option,     // option group of radios
  Radio,
  Button,
  List,       // list box
  Panel,      // framed rectangle
  Prompt,     // label of a control, "&" gives the mnemonic
  String,     // static text
  Entry,      // one-line entry with a picture
  Check,      // check box
  Combo,      // entry with a drop-down list
  Text,       // multi-line text box
};

// Kinds of value a control binds, in the order of its bindings.
enum class BindKind { Text, Byte, Short, Long, List };

struct BindSlot {
  BindKind kind = BindKind::Text;
  int size = 0;  // bytes of a Text binding
};

struct FontDescription {
  std::string face;  // empty: the window's font
  int points = 0;
  bool bold = false;
  std::string color;  // empty: default colour
};

// Fractions of a window's extra width and height.
struct Share {
  double width = 0, height = 0;
  friend bool operator==(const Share&, const Share&) = default;
};

struct ControlDescription {
  ControlKind kind = ControlKind::String;
  int number = 0;  // 0: raises no events and is not addressed
  std::string name;
  std::string parent;  // name of the sheet, option group or menu it belongs to
  int x = 0, y = 0;
  std::optional<int> width, height;  // nothing: natural size
  bool hasPosition = false;
  std::string text;     // caption, prompt or static text
  std::string picture;  // entry picture, or an image control's image file
  std::string icon;     // icon shown instead of text
  std::string tip;
  std::string tipKey;   // key of the same command, named after the tip
  std::string access;   // name told to screen readers, where the control shows none
  std::string format;   // list box column format
  std::string shortcut;  // menu item key, for example "Ctrl+N"
  std::string action;   // standard action of a menu item ("helpcontents", "helpsearch")
  std::vector<int> alertKeys;     // raise event::AlertKey, not processed by the control
  std::vector<int> preAlertKeys;  // raise event::PreAlertKey, then processed as usual
  FontDescription font;
  int bevel = 0;
  int dropRows = 0;  // combo box drop-down height in rows
  bool isDefault = false;  // default button, pressed by Enter
  bool vscroll = false;
  bool hscroll = false;
  bool wrap = false;
  bool readOnly = false;
  bool textRight = false;  // check box text right of the box
  std::vector<BindSlot> binds;
  Share move, grow;  // see "move=" and "grow=" above
};

struct WindowDescription {
  std::string name;
  std::string title;
  int width = 0, height = 0;
  FontDescription font;
  int timer = 0;  // hundredths of a second, 0 = none
  bool centered = false;   // on the screen, or over the window that opens it
  bool systemModal = false;
  bool maximizeBox = false;
  bool systemMenu = false;
  bool resizable = false;
  bool grey = false;
  std::vector<ControlDescription> controls;

  // The control numbered `number` (> 0), or null.
  const ControlDescription* control(int number) const;
  const ControlDescription* controlNamed(std::string_view name) const;
  // Bindings the window takes, in layout order.
  std::vector<BindSlot> bindSlots() const;
  // A window with a menu bar is a main window; one without is a dialog,
  // which Escape closes.
  bool hasMenus() const;
};

struct DescriptionFile {
  std::string name;
  std::vector<WindowDescription> windows;

  const WindowDescription* window(std::string_view name) const;
};

// Reads a description. On failure returns nothing and sets `error` to the
// line number and what is wrong.
std::optional<DescriptionFile> parseWindowDescription(std::string_view text, std::string* error = nullptr);

// The program's description named `name` ("quillet$quillet"), parsed once
// from the embedded file; null when there is none or it does not parse.
const DescriptionFile* windowDescription(std::string_view name);

}  // namespace quillet::ui
