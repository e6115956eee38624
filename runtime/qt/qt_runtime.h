// The window runtime of the real program, on Qt Widgets. Windows are built
// from the window description; events from the widgets are queued per
// window and handed out one per loop pass.
#pragma once

#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/window_runtime.h"

class QWidget;

namespace quillet::runtime::qt {

class Control;
class HelpWindow;
class QtWindow;
struct QueuedEvent;

class QtRuntime : public WindowRuntime {
 public:
  QtRuntime();
  ~QtRuntime() override;

  void initialise() override;

  bool openWindow(std::string_view description, std::string_view window, std::vector<Binding> bindings) override;
  void closeWindow() override;
  bool eventLoopPass(LoopEvent& event) override;
  void suppressDefault() override { suppressed_ = true; }
  void endLoop() override;
  int keyCode() const override { return keyCode_; }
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
  bool print(const PrintJob& job, PrintMode mode) override;
  void setHelpFile(std::string_view file) override;
  void help(std::string_view topic) override;

  std::string readProfile(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) override;
  bool writeProfile(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) override;
  std::int64_t clock() const override;
  void fatalError(std::optional<int> code, std::string_view extra) override;
  void processPendingMessages() override;

  // Menu standard actions ("helpcontents", "helpsearch").
  void standardAction(std::string_view action);

  // The first window, when it may grow, takes its size and maximized state
  // from `section` of the profile `file` when it opens and writes them back
  // when it closes ("Width", "Height" in pixels, "Maximized" 0 or 1).
  void rememberWindowSize(std::string_view file, std::string_view section);

  // --- For tests ---------------------------------------------------------

  struct ShownMessage {
    std::string text, caption;
    MessageIcon icon;
    unsigned buttons;
  };
  struct ShownFileDialog {
    std::string title, filter, initialName;
    FileDialogStyle style;
  };
  // Answers for the next boxes and file dialogs, used instead of showing
  // them; what was asked is recorded.
  void answerMessageBox(MessageButton button) { messageAnswers_.push_back(button); }
  void answerFileDialog(std::optional<std::string> file) { fileAnswers_.push_back(std::move(file)); }
  const std::vector<ShownMessage>& shownMessages() const { return shownMessages_; }
  const std::vector<ShownFileDialog>& shownFileDialogs() const { return shownFileDialogs_; }
  // Every print asked for (headless: recorded, not shown).
  const std::vector<PrintJob>& shownPrints() const { return shownPrints_; }
  // With no answer queued, boxes return their default button (Enter's) and
  // file dialogs are cancelled instead of waiting for a user who is not there.
  void setHeadlessDialogs(bool headless) { headlessDialogs_ = headless; }
  // Replaces the runtime error box and the end of the program.
  void setFatalHandler(std::function<void(const std::string&)> handler) { fatalHandler_ = std::move(handler); }
  // Called whenever a loop pass is about to wait for the desktop: a test
  // acts as the user here.
  void setWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

  QWidget* windowWidget() const;            // the current window's frame
  QWidget* controlWidget(int control) const;  // null for controls without one
  std::size_t queuedEvents() const;
  // The current window's timer is counting down (it stands still while the
  // window is hidden or minimized).
  bool timerRunning() const;
  HelpWindow* helpWindow() const { return help_.get(); }
  std::string helpFile() const { return helpFile_; }

 private:
  QtWindow* current() const { return windows_.empty() ? nullptr : windows_.back().get(); }
  Control* control(int number) const;
  void forRange(int first, int last, const std::function<void(Control&)>& action);
  void storeBefore(const QueuedEvent& queued);
  bool knownHelpFile() const;
  HelpWindow& helpWindowMade();  // made on first use, with the program's icon
  void restoreSize(QtWindow& window);
  void saveSize(const QtWindow& window);

  std::vector<std::unique_ptr<QtWindow>> windows_;
  std::function<void()> pendingDefault_;
  bool suppressed_ = false;
  int keyCode_ = 0;
  std::string windowIcon_;
  std::string helpFile_;
  std::string sizeProfile_, sizeSection_;
  std::string fileDialogHint_;  // for the next file dialog only
  std::optional<PrintStyle> printStyle_;  // the user's last choice, this session
  std::unique_ptr<HelpWindow> help_;

  std::deque<MessageButton> messageAnswers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::vector<ShownMessage> shownMessages_;
  std::vector<ShownFileDialog> shownFileDialogs_;
  std::vector<PrintJob> shownPrints_;
  bool headlessDialogs_ = false;
  std::function<void(const std::string&)> fatalHandler_;
  std::function<void()> waitHook_;
};

}  // namespace quillet::runtime::qt
