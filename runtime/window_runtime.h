// The window runtime: everything the application needs from the desktop.
// The application reaches windows, dialogs, help, profiles and the clock
// only through this interface. Two implementations exist: the Qt runtime
// (the real program) and the scripted runtime (headless, for tests).
//
// Windows come from the window description (ui/window_description.h) and
// are opened by name. Open windows form a stack; every control operation
// addresses a control by number in the window opened last (the current
// window). Control number 0 stands for the window itself where noted.
//
// The event loop: eventLoopPass() delivers one event of the current window
// at a time. The default action of an event (for example a pre-alert key
// reaching its control, or a closed window ending its loop) happens when
// the next pass starts, unless the handler called suppressDefault(). After
// endLoop(), or after the default action of event::CloseWindow, the next
// pass returns false without delivering an event; the loop is over and the
// application closes the window.
//
// Bound variables: a control shows its variable when it is refreshed and
// writes the variable when it is stored. The runtime stores an edited
// control into its variable before it delivers the control's accepted,
// new-selection or alert events, and before the accepted event of any
// button or menu item, a tab sheet's new selection and the window's close
// event, so handlers always see the values typed so far.
//
// Focus: when the focus moves to a control that raises events, whether by
// the user or by select(), the runtime posts event::Selected for it.
// select() itself raises no new-selection event; post one where needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binding.h"
#include "runtime/print_job.h"

namespace quillet::runtime {

class ListSource;

struct LoopEvent {
  int event = 0;    // one of event::...
  int control = 0;  // control number, 0 for window events
  friend bool operator==(const LoopEvent&, const LoopEvent&) = default;
};

enum class MessageIcon { None, Information, Exclamation, Question, Error };

// Buttons of a message box; combine with |. The box returns the one pressed.
enum MessageButton : unsigned {
  ButtonOk = 1,
  ButtonYes = 2,
  ButtonNo = 4,
  ButtonAbort = 8,
  ButtonRetry = 16,
  ButtonIgnore = 32,
  ButtonCancel = 64,
};

enum class FileDialogStyle {
  Open,  // only an existing file can be chosen
  Save,  // asks before an existing file is replaced
};

// Pass as `first` of a range operation, or as the control of refresh() and
// store(), to mean every control of the current window.
inline constexpr int kAllControls = 0;

class WindowRuntime {
 public:
  virtual ~WindowRuntime() = default;

  // Called once before anything else.
  virtual void initialise() = 0;

  // --- Windows and the event loop -------------------------------------

  // Opens window `window` of description `description`, binding the
  // controls that take values to `bindings`, in the order of the layout.
  // The window becomes current and shows its variables. False when the
  // window is unknown or the bindings do not match its controls.
  [[nodiscard]] virtual bool openWindow(std::string_view description, std::string_view window,
                                        std::vector<Binding> bindings) = 0;

  // Closes the current window; the window opened before it becomes current.
  virtual void closeWindow() = 0;

  // One pass of the current window's loop: completes the previous event's
  // default action, then waits for the next event. False when the loop has
  // ended (endLoop(), or a closed window).
  [[nodiscard]] virtual bool eventLoopPass(LoopEvent& event) = 0;

  // The default action of the event just delivered does not happen.
  virtual void suppressDefault() = 0;

  // The loop ends: the next eventLoopPass() returns false.
  virtual void endLoop() = 0;

  // Code of the last key or click (key::...).
  virtual int keyCode() const = 0;

  // Posts `event` for `control`; it arrives in a later pass, after the
  // events already waiting.
  virtual void postEvent(int event, int control) = 0;

  // --- Controls -------------------------------------------------------

  // List box: the selected row (0 when none). Tab sheet: the 1-based
  // ordinal of the selected tab. Option group: the selected radio's ordinal.
  virtual std::int32_t choice(int control) const = 0;

  // Gives `control` the focus. With a position: a list selects that row, a
  // tab sheet the tab of that ordinal; a text control places its cursor at
  // `start` (1-based) and, with `end` >= `start`, selects characters start
  // to end. Selecting a tab control selects that tab. A tab sheet's bound
  // variable follows every change of its tab, so a refresh keeps it.
  virtual void select(int control, std::int32_t start = 0, std::int32_t end = 0) = 0;

  // Shows the bound variable of `control` (kAllControls: every control).
  virtual void refresh(int control) = 0;
  // Writes the text of `control` into its variable (kAllControls: every control).
  virtual void store(int control) = 0;

  // Range operations on controls first..last (last 0: only first).
  virtual void enable(int first, int last = 0) = 0;
  virtual void disable(int first, int last = 0) = 0;
  virtual void show(int first, int last = 0) = 0;
  virtual void hide(int first, int last = 0) = 0;
  virtual void destroy(int first, int last = 0) = 0;

  // Creates an empty, hidden tab numbered `number` at the end of `sheet`.
  virtual void createTab(int number, int sheet) = 0;

  // --- Properties -----------------------------------------------------

  // Text of a control (a prompt's, button's or tab's caption); control 0:
  // the window's title.
  virtual std::string caption(int control) const = 0;
  virtual void setCaption(int control, std::string_view text) = 0;

  // Image file of an image control. A name beginning with "~" names an
  // image kept in the program's own resources.
  virtual std::string image(int control) const = 0;
  virtual void setImage(int control, std::string_view file) = 0;

  virtual std::string windowIcon() const = 0;
  virtual void setWindowIcon(std::string_view file) = 0;

  // The current window's timer in hundredths of a second, 0 = off. While
  // the window is hidden or minimized its timer stands still (no timer
  // event, no wake-up) and runs again once the window is shown; timer()
  // reports the interval set all the while.
  virtual int timer() const = 0;
  virtual void setTimer(int hundredths) = 0;

  // The in-memory list a list box or combo box's drop-down shows.
  virtual void setListSource(int control, const ListSource* list) = 0;

  // Selection (cursor) of a text control, 1-based: the start is the
  // position of the cursor when nothing is selected; the end is start - 1
  // then.
  virtual std::int32_t selectionStart(int control) const = 0;
  virtual std::int32_t selectionEnd(int control) const = 0;

  // --- Dialogs --------------------------------------------------------

  // A modal message box. A "|" in `text` breaks the line. Enter presses
  // `defaultButton`, or the first of `buttons` when it is 0 (a question
  // whose first answer destroys something names a safer one). Returns the
  // button pressed.
  virtual MessageButton messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                                   unsigned buttons, unsigned defaultButton = 0) = 0;

  // A file dialog. `filter` holds description and pattern pairs separated
  // by "|" ("Quillet|*.qlt|ALL|*.*"). `name` (a text binding) supplies the
  // initial name and receives the chosen one. True when a file was chosen;
  // on Cancel `name` keeps its value.
  [[nodiscard]] virtual bool fileDialog(std::string_view title, std::string_view filter, Binding name,
                                        FileDialogStyle style) = 0;

  // A line of advice the next file dialog shows below its file list (only
  // that one dialog). A runtime without room for it may ignore it.
  virtual void setFileDialogHint(std::string_view hint) { (void)hint; }

  // Prints `job` in `mode`. The user may choose another style in the print
  // dialog or the preview. False when nothing was printed (cancelled, or
  // no printer could take it).
  virtual bool print(const PrintJob& job, PrintMode mode) = 0;

  // Names the help file that the Help menu's standard actions and help()
  // use; no topic is shown.
  virtual void setHelpFile(std::string_view file) = 0;
  // Shows a topic of the help file: "~" + context string, or a keyword to
  // search. Does nothing while no help file is named.
  virtual void help(std::string_view topic) = 0;

  // --- Profile, clock, errors -----------------------------------------

  virtual std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                                  std::string_view defaultValue) = 0;
  // False when the profile could not be written.
  virtual bool writeProfile(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view value) = 0;

  // Hundredths of a second, never decreasing while the program runs: the
  // program clock's (clock/clock.h).
  virtual std::int64_t clock() const = 0;

  // Shows a box captioned "Runtime error" with the error icon and the text
  // of `code` (when given), " : " and `extra`; then the program ends. Only a
  // test runtime returns from it.
  virtual void fatalError(std::optional<int> code, std::string_view extra) = 0;

  // Lets the desktop deliver waiting messages without removing any (called
  // while a lock is awaited).
  virtual void processPendingMessages() = 0;
};

}  // namespace quillet::runtime
