/*
 * Runs the program's windows, events and dialogs on Qt. Open windows form a stack in windows_, and
 * control and property calls go to the current one, giving an empty or zero result when there is
 * none. The program pulls events one at a time from eventLoopPass(), which stores edited values
 * before handing an event over and carries out that event's default action at the start of the
 * next pass. Dialog calls are recorded and may be answered from prepared answers or, in headless
 * mode, without showing anything.
 */
#include "runtime/qt/qt_runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QFontInfo>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/fixed_text.h"
#include "clock/clock.h"
#include "runtime/events.h"
#include "runtime/fatal_error_text.h"
#include "runtime/profile_file.h"
#include "runtime/qt/desktop_dialogs.h"
#include "runtime/qt/frame_edges.h"
#include "runtime/qt/help_window.h"
#include "runtime/qt/icon_store.h"
#include "runtime/qt/print_output.h"
#include "runtime/qt/qt_window.h"

namespace quillet::runtime::qt {

QtRuntime::QtRuntime() = default;

// Windows go from the newest to the oldest, because a later window has an earlier one's widget as
// its parent. Destroying the vector whole would not promise that order.
QtRuntime::~QtRuntime() {
  while (!windows_.empty()) windows_.pop_back();
}

void QtRuntime::initialise() {
  // One pinned face for every window, whatever the desktop's theme.
  QFont font(kPinnedFace);
  font.setPointSize(8);
  QApplication::setFont(font);
  useWholeFrames();
  // Another face would change every window's size; say so rather than guess.
  if (QFontInfo(font).family() != QLatin1String(kPinnedFace))
    std::fprintf(stderr, "quillet: font \"%s\" is not installed; windows will not look as designed\n",
                 kPinnedFace);
}

// --- Windows and the event loop ----------------------------------------

bool QtRuntime::openWindow(std::string_view description, std::string_view window, std::vector<Binding> bindings) {
  const ui::DescriptionFile* file = ui::windowDescription(description);
  const ui::WindowDescription* layout = file ? file->window(window) : nullptr;
  if (!layout) return false;
  QtWindow* owner = current();
  // A window opened over a modal one is modal as well.
  bool modal = layout->systemModal || (owner && owner->modal());
  auto opened = std::make_unique<QtWindow>(
      *layout, *this, [this](std::string_view action) { standardAction(action); },
      owner ? owner->topLevel() : nullptr, modal);
  // A failed bind returns before the window is shown or pushed, so the stack stays as it was.
  if (!opened->bind(std::move(bindings))) return false;
  // The program's icon and the remembered size are applied here to the first window alone, before
  // show(), so that it does not appear at one size and then jump to another.
  if (!windowIcon_.empty() && owner == nullptr) opened->topLevel()->setWindowIcon(programIcon(windowIcon_));
  if (owner == nullptr) restoreSize(*opened);
  opened->show();
  windows_.push_back(std::move(opened));
  // Opening a window drops the default action of the event being handled, which belonged to the
  // window underneath.
  pendingDefault_ = nullptr;
  return true;
}

// Takes the top window off the stack and brings the one beneath to the front. The size is saved
// when the last window goes, matching openWindow(), which restores it for the first.
void QtRuntime::closeWindow() {
  if (windows_.empty()) return;
  if (windows_.size() == 1) saveSize(*windows_.back());
  windows_.pop_back();
  // A pending close action holds a plain pointer to the window just destroyed, so it must not
  // survive into the next pass.
  pendingDefault_ = nullptr;
  if (QtWindow* back = current()) back->topLevel()->activateWindow();
}

// Delivers one event, or returns false when the window has ended or is no longer current. The
// default action waits until the next pass so that the program can handle the event first and
// suppress it. For a close event, pass one returns the event and pass two marks the window ended
// and returns false; if suppressed in between, the window stays open.
bool QtRuntime::eventLoopPass(LoopEvent& event) {
  QtWindow* window = current();
  if (!window) return false;
  if (pendingDefault_ && !suppressed_) {
    // Taken out before it runs, so that code called by the action finds nothing pending and cannot
    // run it a second time.
    auto action = std::move(pendingDefault_);
    pendingDefault_ = nullptr;
    action();
  }
  pendingDefault_ = nullptr;
  // Suppression covers the one event just handled, not the following ones.
  suppressed_ = false;
  // Loops because a Qt event, such as a repaint, often puts nothing in the window's queue.
  while (!window->ended && window->queue().empty()) {
    if (waitHook_) waitHook_();
    // Both the hook and Qt's event handling can close the window. The pointer is compared before
    // it is used again, since it may no longer point to a live window.
    if (current() != window) return false;  // closed while waiting
    if (window->ended || !window->queue().empty()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (current() != window) return false;
  }
  // Ending takes precedence: events still queued are not delivered.
  if (window->ended) return false;
  QueuedEvent queued = std::move(window->queue().front());
  window->queue().pop_front();
  storeBefore(queued);
  keyCode_ = queued.key;
  pendingDefault_ = std::move(queued.defaultAction);
  // Replaces whatever default action the queued close event brought along.
  if (queued.event.event == event::CloseWindow)
    pendingDefault_ = [window] { window->ended = true; };
  event = queued.event;
  return true;
}

// Handlers see what was typed so far: the control's own value before its
// events, and every edited value before a button or menu command, a tab
// change (the tab bar takes no focus from the edited control) and the
// window's close.
void QtRuntime::storeBefore(const QueuedEvent& queued) {
  const int kind = queued.event.event;
  const bool closing = kind == event::CloseWindow;
  if (kind != event::Accepted && kind != event::NewSelection && kind != event::AlertKey &&
      kind != event::PreAlertKey && !closing)
    return;
  // May be null, as an event need not come from a control. Closing still goes on to store every
  // edited control of the window.
  Control* own = control(queued.event.control);
  if (own && own->edited()) own->store();
  // Further storing is limited to commands and tab changes. An alert key in a field stores that
  // field alone, and so does accepting a radio group; pressing a button stores all edited
  // controls.
  if (!closing) {
    if (!own) return;
    auto k = own->description().kind;
    const bool command = kind == event::Accepted && (k == ui::ControlKind::Button || k == ui::ControlKind::Item);
    const bool tab = kind == event::NewSelection && k == ui::ControlKind::Sheet;
    if (!command && !tab) return;
  }
  for (Control* c : current()->controls(kAllControls, 0))
    if (c->edited()) c->store();
}

// Sets a flag that eventLoopPass() checks; the window stays open and on the stack until
// closeWindow().
void QtRuntime::endLoop() {
  if (QtWindow* window = current()) window->ended = true;
}

void QtRuntime::postEvent(int event, int control) {
  if (QtWindow* window = current()) window->raise(event, control, 0, {});
}

std::size_t QtRuntime::queuedEvents() const { return current() ? current()->queue().size() : 0; }

// --- Controls ----------------------------------------------------------

Control* QtRuntime::control(int number) const { return current() ? current()->control(number) : nullptr; }

void QtRuntime::forRange(int first, int last, const std::function<void(Control&)>& action) {
  if (!current()) return;
  for (Control* c : current()->controls(first, last)) action(*c);
}

std::int32_t QtRuntime::choice(int number) const {
  Control* c = control(number);
  return c ? c->choice() : 0;
}

void QtRuntime::select(int number, std::int32_t start, std::int32_t end) {
  if (Control* c = control(number)) c->select(start, end);
}

void QtRuntime::refresh(int number) {
  // Goes through the range lookup rather than control(), so it reaches whatever controls() lists
  // under this number; an unknown number has no effect.
  forRange(number, number, [](Control& c) { c.refresh(); });
}

void QtRuntime::store(int number) {
  forRange(number, number, [](Control& c) { c.store(); });
}

void QtRuntime::enable(int first, int last) { forRange(first, last, [](Control& c) { c.setEnabled(true); }); }
void QtRuntime::disable(int first, int last) { forRange(first, last, [](Control& c) { c.setEnabled(false); }); }
void QtRuntime::show(int first, int last) { forRange(first, last, [](Control& c) { c.setVisible(true); }); }
void QtRuntime::hide(int first, int last) { forRange(first, last, [](Control& c) { c.setVisible(false); }); }

void QtRuntime::destroy(int first, int last) {
  QtWindow* window = current();
  if (!window) return;
  // The numbers are collected first, so that no Control pointer is used after an earlier step of
  // the loop has destroyed something.
  std::vector<int> numbers;
  for (Control* c : window->controls(first, last)) numbers.push_back(c->number());
  for (int n : numbers) window->destroy(n);
}

void QtRuntime::createTab(int number, int sheet) {
  if (QtWindow* window = current()) window->createTab(number, sheet);
}

// --- Properties --------------------------------------------------------

std::string QtRuntime::caption(int number) const {
  // Number 0 stands for the window itself, here and in setCaption().
  if (number == 0) return current() ? current()->title() : std::string();
  Control* c = control(number);
  return c ? c->caption() : std::string();
}

void QtRuntime::setCaption(int number, std::string_view text) {
  if (number == 0) {
    if (current()) current()->setTitle(base::clip(text));
    return;
  }
  if (Control* c = control(number)) c->setCaption(base::clip(text));
}

std::string QtRuntime::image(int number) const {
  Control* c = control(number);
  return c ? c->image() : std::string();
}

void QtRuntime::setImage(int number, std::string_view file) {
  if (Control* c = control(number)) c->setImage(base::clip(file));
}

std::string QtRuntime::windowIcon() const { return windowIcon_; }

// The name is kept as well as applied: the next first window and a help window made later take
// their icon from it.
void QtRuntime::setWindowIcon(std::string_view file) {
  windowIcon_ = std::string(base::clip(file));
  if (current()) current()->topLevel()->setWindowIcon(programIcon(windowIcon_));
  if (help_) help_->setWindowIcon(programIcon(windowIcon_));
}

int QtRuntime::timer() const { return current() ? current()->timer() : 0; }

void QtRuntime::setTimer(int hundredths) {
  if (QtWindow* window = current()) window->setTimer(hundredths);
}

void QtRuntime::setListSource(int number, const ListSource* list) {
  if (Control* c = control(number)) c->setListSource(list);
}

std::int32_t QtRuntime::selectionStart(int number) const {
  Control* c = control(number);
  return c ? c->selectionStart() : 0;
}

std::int32_t QtRuntime::selectionEnd(int number) const {
  Control* c = control(number);
  return c ? c->selectionEnd() : 0;
}

QWidget* QtRuntime::windowWidget() const { return current() ? current()->topLevel() : nullptr; }

bool QtRuntime::timerRunning() const { return current() && current()->timerRunning(); }

// Can be null for an existing control: an option group reports no widget of its own.
QWidget* QtRuntime::controlWidget(int number) const {
  Control* c = control(number);
  return c ? c->widget() : nullptr;
}

// --- Dialogs -----------------------------------------------------------

MessageButton QtRuntime::messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                                    unsigned buttons, unsigned defaultButton) {
  // Recorded before any answer is chosen, so prepared and headless answers leave a record too.
  // Prepared answers come first, then the headless choice, then the real box.
  shownMessages_.push_back({std::string(text), std::string(caption), icon, buttons});
  if (!messageAnswers_.empty()) {
    // Each prepared answer serves one box and is returned as it is, without a check against the
    // buttons offered.
    MessageButton answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
  }
  if (headlessDialogs_) {
    // Headless mode takes the default when it is among the buttons, otherwise the first match in
    // the order below. Yes and No without a default give Yes; no buttons at all give Ok.
    if (buttons & defaultButton) return MessageButton(defaultButton);
    for (MessageButton b : {ButtonOk, ButtonYes, ButtonNo, ButtonAbort, ButtonRetry, ButtonIgnore, ButtonCancel})
      if (buttons & b) return b;
    return ButtonOk;
  }
  return showMessageBox(windowWidget(), text, caption, icon, buttons, defaultButton);
}

bool QtRuntime::fileDialog(std::string_view title, std::string_view filter, Binding name, FileDialogStyle style) {
  const std::string initial = name.text();
  // The hint applies to one dialog: it is cleared here even when a prepared answer or headless
  // mode means that no dialog appears.
  const std::string hint = std::exchange(fileDialogHint_, std::string());
  shownFileDialogs_.push_back({std::string(title), std::string(filter), initial, style});
  std::optional<std::string> chosen;
  if (!fileAnswers_.empty()) {
    chosen = fileAnswers_.front();
    fileAnswers_.pop_front();
  } else if (!headlessDialogs_) {
    chosen = showFileDialog(windowWidget(), title, filter, initial, style, hint);
  }
  if (!chosen) return false;
  // The limit applies to text bindings. With room for 64 characters, a name of 70 is refused and
  // the bound value keeps its old content.
  if (name.kind() == Binding::Kind::Text && chosen->size() > name.size()) {
    // A cut name would name another file: refuse it rather than use it.
    messageBox("The name of the chosen file is too long:|" + *chosen, title, MessageIcon::Exclamation, ButtonOk);
    return false;
  }
  name.store(*chosen);
  return true;
}

bool QtRuntime::print(const PrintJob& job, PrintMode mode) {
  shownPrints_.push_back(job);
  // Headless mode reports the job as not printed, though it has been recorded.
  if (headlessDialogs_) return false;
  // The dialog offers the style the user chose last time.
  PrintJob offered = job;
  if (printStyle_) offered.style = *printStyle_;
  PrintStyle chosen = offered.style;
  const bool printed = showPrint(windowWidget(), offered, mode, chosen);
  // Also kept after a cancel, because showPrint() reports the chooser's style either way.
  printStyle_ = chosen;
  return printed;
}

void QtRuntime::setHelpFile(std::string_view file) { helpFile_ = std::string(base::clip(file)); }

bool QtRuntime::knownHelpFile() const { return !helpFile_.empty() && isProgramHelpFile(helpFile_); }

// Makes the help window on first use and keeps it for later calls. It is placed beside the oldest
// open window, not the current one.
HelpWindow& QtRuntime::helpWindowMade() {
  if (!help_) {
    help_ = std::make_unique<HelpWindow>();
    if (!windowIcon_.empty()) help_->setWindowIcon(programIcon(windowIcon_));
    if (!windows_.empty()) help_->placeBeside(windows_.front()->topLevel());
  }
  return *help_;
}

void QtRuntime::help(std::string_view topic) {
  if (!knownHelpFile()) return;
  helpWindowMade();
  topic = base::clip(topic);
  // A leading '~' marks a context: "~intro" looks up "intro" and falls back to the contents when
  // it is not found. Other topics, the empty one included, go to the search.
  if (!topic.empty() && topic.front() == '~') {
    if (!help_->showContext(topic.substr(1))) help_->showContents();
  } else {
    help_->showSearch(topic);
  }
}

void QtRuntime::standardAction(std::string_view action) {
  if (!knownHelpFile()) return;
  helpWindowMade();
  if (action == "helpcontents") help_->showContents();
  else if (action == "helpsearch") help_->showSearch("");
}

// --- Profile, clock, errors --------------------------------------------

void QtRuntime::rememberWindowSize(std::string_view file, std::string_view section) {
  // Has to be set before the first window opens for its size to be restored; while the file name
  // is empty, nothing is read or saved.
  sizeProfile_ = std::string(file);
  sizeSection_ = std::string(section);
}

void QtRuntime::restoreSize(QtWindow& window) {
  if (sizeProfile_.empty() || !window.description().resizable) return;
  auto number = [this](const char* key) {
    // A missing or non-numeric entry becomes 0, so a first run hands resizeTo() a size of 0 by 0
    // and no maximizing.
    return QString::fromStdString(readProfileString(sizeProfile_, sizeSection_, key, "")).toInt();
  };
  window.resizeTo(QSize(number("Width"), number("Height")), number("Maximized") == 1);
}

// Saves under the keys restoreSize() reads. The normal size and the maximized state are kept
// apart, and the first write that fails skips the rest.
void QtRuntime::saveSize(const QtWindow& window) {
  if (sizeProfile_.empty() || !window.description().resizable) return;
  const QSize size = window.normalSize();
  // A size that could not be written is not worth a message: the window
  // opens at its layout size next time.
  [[maybe_unused]] bool written =
      writeProfileString(sizeProfile_, sizeSection_, "Width", std::to_string(size.width())) &&
      writeProfileString(sizeProfile_, sizeSection_, "Height", std::to_string(size.height())) &&
      writeProfileString(sizeProfile_, sizeSection_, "Maximized", window.maximized() ? "1" : "0");
}

std::string QtRuntime::readProfile(std::string_view file, std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
  return readProfileString(base::clip(file), section, key, defaultValue);
}

bool QtRuntime::writeProfile(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view value) {
  return writeProfileString(base::clip(file), section, key, value);
}

std::int64_t QtRuntime::clock() const { return clock::hundredths(); }

// With a handler installed, the call returns to its caller once the handler does. Otherwise it
// shows the text and ends the process, so code after it does not run.
void QtRuntime::fatalError(std::optional<int> code, std::string_view extra) {
  const std::string text = fatalErrorText(code, extra);
  if (fatalHandler_) {
    fatalHandler_(text);
    return;
  }
  // Before the QApplication exists no message box can be shown, so the text goes to the error
  // stream.
  if (qApp)
    QMessageBox::critical(windowWidget(), QString::fromLatin1(kFatalErrorCaption), toQt(text));
  else
    std::fprintf(stderr, "%s: %s\n", kFatalErrorCaption, text.c_str());
  // std::exit() does not unwind the stack, so local objects of the callers are not destroyed.
  std::exit(EXIT_FAILURE);
}

// Handles what is already waiting and returns without blocking, unlike the wait in
// eventLoopPass().
void QtRuntime::processPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace quillet::runtime::qt
