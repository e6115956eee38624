// The scripted window runtime: headless and deterministic, for tests of the
// application's handlers. It builds its windows from the same window
// description as the Qt runtime.
//
// A test writes a script of user actions (click, type, choose a row, press
// a key, let the timer run out, ...) and queues the answers of the message
// boxes and file dialogs to come, then runs the application. Each event
// loop pass first delivers the events the application posted or the runtime
// raised (focus changes, stores), and only when none wait takes the next
// user action. When the script is used up the user closes the current
// window, so every loop ends and the application returns. Checkpoints in
// the script let the test look at the windows while they are open.
//
// Anything a real user could not do, or a dialog with no queued answer, is
// a problem: it goes to the problem handler (by default: printed, then the
// process aborts), so a test never hangs or passes by accident.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/scripted_window.h"
#include "runtime/window_runtime.h"

namespace quillet::runtime {

class ScriptedRuntime : public WindowRuntime {
 public:
  struct MessageBoxShown {
    std::string text, caption;
    MessageIcon icon;
    unsigned buttons;
    MessageButton answer;
    unsigned defaultButton = 0;  // 0: the first button
  };
  struct FileDialogShown {
    std::string title, filter, initialName;
    FileDialogStyle style;
    std::optional<std::string> answer;  // nothing: cancelled
    std::string hint;                   // the advice it showed, if any
  };
  struct PrintShown {
    PrintJob job;
    PrintMode mode;
  };
  struct FatalErrorShown {
    std::optional<int> code;
    std::string extra, text;
  };

  ScriptedRuntime();
  ~ScriptedRuntime() override;

  // --- Script: user actions, taken in order ---------------------------

  // Presses a button (which takes the focus) or chooses a menu item (the
  // focus stays, the typed text is stored) or clicks a region: accepted.
  ScriptedRuntime& click(int control);
  // Presses the menu item whose key is `shortcut` ("Ctrl+N").
  ScriptedRuntime& shortcut(std::string_view shortcut);
  // Performs a menu item's standard action ("helpcontents", "helpsearch").
  ScriptedRuntime& standardAction(std::string_view itemName);
  // Moves the focus into a control: got focus.
  ScriptedRuntime& focus(int control);
  // Focuses the control, lets its got-focus event be handled, then replaces
  // its text by `text`, as typed (cut to what the control accepts). Nothing
  // is stored yet.
  ScriptedRuntime& type(int control, std::string_view text);
  // type(), then leaves the control: stored, accepted.
  ScriptedRuntime& enter(int control, std::string_view text);
  // Ticks or clears a check box: stored, accepted.
  ScriptedRuntime& toggle(int control);
  // Chooses a list row: new selection.
  ScriptedRuntime& chooseRow(int list, std::int32_t row);
  // Picks row `row` of a combo box's drop-down: the row's text is typed
  // into the box (not stored yet), new selection.
  ScriptedRuntime& chooseFromDropDown(int combo, std::int32_t row);
  // Chooses the tab of ordinal `ordinal` on a sheet: stored, new selection.
  ScriptedRuntime& chooseTab(int sheet, std::int32_t ordinal);
  // Chooses a radio of an option group by its number: stored, accepted.
  ScriptedRuntime& chooseRadio(int radio);
  // Presses a key (key::...) in a control. A registered key raises its
  // alert or pre-alert event; an unregistered Enter breaks the line in a
  // text box, presses a focused button, and presses the window's default
  // button elsewhere; Escape in a dialog closes it (close-window event).
  ScriptedRuntime& pressKey(int control, int keyCode);
  // The window's timer runs out once (only while it is on); the timer's
  // interval passes on an installed clock that does not run by itself.
  ScriptedRuntime& tick(int times = 1);
  // The window loses or gets the focus.
  ScriptedRuntime& loseFocus();
  ScriptedRuntime& gainFocus();
  // The user minimizes the window, or shows it again: a minimized window's
  // timer does not run out.
  ScriptedRuntime& minimize();
  ScriptedRuntime& restore();
  // The user closes the current window by its system menu; the program
  // sees what was typed into the focused control.
  ScriptedRuntime& closeWindowByUser();
  // Runs `check` when the script reaches this point.
  ScriptedRuntime& then(std::function<void(ScriptedRuntime&)> check);

  // --- Answers for the dialogs to come --------------------------------

  ScriptedRuntime& answerMessageBox(MessageButton button = ButtonOk);
  ScriptedRuntime& answerFileDialog(std::string name);
  ScriptedRuntime& cancelFileDialog();

  void setProblemHandler(std::function<void(const std::string&)> handler) { problem_ = std::move(handler); }
  // Replaces aborting on a fatal error (the handler may throw or record).
  void setFatalHandler(std::function<void(const FatalErrorShown&)> handler) { fatal_ = std::move(handler); }

  void setProfile(std::string_view file, std::string_view section, std::string_view key, std::string_view value);
  std::optional<std::string> profile(std::string_view file, std::string_view section, std::string_view key) const;

  // --- What the test reads --------------------------------------------

  bool hasWindow() const { return !windows_.empty(); }
  std::string currentWindowName() const;
  const std::vector<std::string>& openedWindows() const { return opened_; }
  bool exists(int control) const;
  std::string text(int control) const;
  bool enabled(int control) const;
  bool visible(int control) const;
  bool checked(int control) const;
  int focusedControl() const;
  std::vector<std::string> rows(int control) const;
  // Numbers and captions of a sheet's tabs, in order.
  std::vector<std::pair<int, std::string>> tabs(int sheet) const;

  const std::vector<MessageBoxShown>& messageBoxes() const { return messageBoxes_; }
  const std::vector<FileDialogShown>& fileDialogs() const { return fileDialogs_; }
  // Every print and preview asked for; the scripted user always prints.
  const std::vector<PrintShown>& printed() const { return printed_; }
  const std::vector<FatalErrorShown>& fatalErrors() const { return fatalErrors_; }
  const std::string& helpFile() const { return helpFile_; }
  // Topics shown: help() topics, and "contents" or "search" for the
  // standard actions.
  const std::vector<std::string>& helpShown() const { return helpShown_; }
  std::size_t scriptLeft() const { return script_.size(); }
  // Every event the loops delivered, in order, in any window.
  const std::vector<LoopEvent>& delivered() const { return delivered_; }

  // --- WindowRuntime ---------------------------------------------------

  void initialise() override;
  bool openWindow(std::string_view description, std::string_view window, std::vector<Binding> bindings) override;
  void closeWindow() override;
  bool eventLoopPass(LoopEvent& event) override;
  void suppressDefault() override;
  void endLoop() override;
  int keyCode() const override;
  void postEvent(int event, int control) override;
  std::int32_t choice(int control) const override;
  void select(int control, std::int32_t start = 0, std::int32_t end = 0) override;
  void refresh(int control) override;
  void store(int control) override;
  void enable(int first, int last = 0) override;
  void disable(int first, int last = 0) override;
  void show(int first, int last = 0) override;
  void hide(int first, int last = 0) override;
  void destroy(int first, int last = 0) override;
  void createTab(int number, int sheet) override;
  std::string caption(int control) const override;
  void setCaption(int control, std::string_view text) override;
  std::string image(int control) const override;
  void setImage(int control, std::string_view file) override;
  std::string windowIcon() const override;
  void setWindowIcon(std::string_view file) override;
  int timer() const override;
  void setTimer(int hundredths) override;
  void setListSource(int control, const ListSource* list) override;
  std::int32_t selectionStart(int control) const override;
  std::int32_t selectionEnd(int control) const override;
  MessageButton messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                           unsigned buttons, unsigned defaultButton = 0) override;
  bool fileDialog(std::string_view title, std::string_view filter, Binding name, FileDialogStyle style) override;
  void setFileDialogHint(std::string_view hint) override { fileDialogHint_ = hint; }
  bool print(const PrintJob& job, PrintMode mode) override {
    printed_.push_back({job, mode});
    return true;
  }
  void setHelpFile(std::string_view file) override;
  void help(std::string_view topic) override;
  std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) override;
  bool writeProfile(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) override;
  std::int64_t clock() const override;
  void fatalError(std::optional<int> code, std::string_view extra) override;
  void processPendingMessages() override {}

 private:
  using Action = std::function<void()>;

  ScriptedRuntime& queue(Action action);
  void reportProblem(const std::string& what);
  ScriptedWindow* top();
  const ScriptedWindow* top() const;
  // The control of the current window, or a reported problem.
  ScriptedControl* userControl(int number, const char* action);
  // A list or combo control that has row `row`, focused; or a reported problem.
  ScriptedControl* userRow(int control, std::int32_t row, const char* action);
  const ScriptedControl* find(int number) const;
  void moveFocus(ScriptedWindow& w, int number);
  void leaveEditedControl(ScriptedWindow& w);
  // A menu command keeps the focus where it is but sees what was typed.
  void storeEditedControl(ScriptedWindow& w);
  void runDefaultAction(ScriptedWindow& w, const LoopEvent& e);
  template <typename F>
  void forRange(int first, int last, F f);

  std::vector<std::unique_ptr<ScriptedWindow>> windows_;
  std::vector<std::string> opened_;
  std::deque<Action> script_;
  std::deque<MessageButton> messageAnswers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::vector<MessageBoxShown> messageBoxes_;
  std::vector<FileDialogShown> fileDialogs_;
  std::vector<PrintShown> printed_;
  std::vector<FatalErrorShown> fatalErrors_;
  std::vector<std::string> helpShown_;
  std::vector<LoopEvent> delivered_;
  std::string helpFile_;
  std::string fileDialogHint_;
  std::map<std::string, std::string> profile_;  // key: file, section, key (folded)
  std::function<void(const std::string&)> problem_;
  std::function<void(const FatalErrorShown&)> fatal_;
  int passesWithoutScript_ = 0;
};

}  // namespace quillet::runtime
