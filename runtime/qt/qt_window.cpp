/*
 * Builds a top-level widget and its controls from a description, then turns what happens to them
 * into queued events. Small frame and filter classes hand closing, activation, visibility and
 * resizing to the window, which either queues an event through raise() or adjusts its timer and
 * layout. The constructor creates the controls, bind() attaches variables and fills them in, and
 * show() makes the window visible, which also lets the timer start. Nothing here handles an event:
 * the queue is emptied by whoever reads queue().
 */
#include "runtime/qt/qt_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <cmath>

#include "runtime/events.h"

namespace quillet::runtime::qt {
namespace {

// Closing by the frame or by Escape asks the application (close-window
// event) instead of closing the window behind its back.
class MainFrame : public QMainWindow {
 public:
  explicit MainFrame(QtWindow& window) : window_(window) {}

 protected:
  // Ignoring the event keeps the window open; only a CloseWindow event is queued, and the window
  // goes when its QtWindow is destroyed.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    window_.closeRequested();
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) window_.activationChanged(isActiveWindow());
    QMainWindow::changeEvent(event);
  }

 private:
  QtWindow& window_;
};

class DialogFrame : public QDialog {
 public:
  DialogFrame(QtWindow& window, QWidget* owner) : QDialog(owner), window_(window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    window_.closeRequested();
  }
  // QDialog calls this on Escape, and its own version would hide the dialog without passing
  // through closeEvent().
  void reject() override { window_.closeRequested(); }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) window_.activationChanged(isActiveWindow());
    QDialog::changeEvent(event);
  }

 private:
  QtWindow& window_;
};

// Passes the top-level widget's showing, hiding and minimizing on to the window.
class VisibilityHook : public QObject {
 public:
  // The watched widget is also the parent, so Qt deletes the hook together with it.
  explicit VisibilityHook(QtWindow& window, QWidget* top) : QObject(top), window_(window), top_(*top) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    // For Show and Hide the event type alone decides. A state change says nothing about
    // visibility, so there the widget is asked, and minimizing a visible window reports hidden
    // false, minimized true.
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
      window_.visibilityChanged(type == QEvent::Hide || (type != QEvent::Show && !top_.isVisible()),
                                top_.isMinimized());
    return false;
  }

 private:
  QtWindow& window_;
  QWidget& top_;
};

// Passes the client area's resizes on to the window.
class ResizeHook : public QObject {
 public:
  explicit ResizeHook(QtWindow& window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) window_.clientResized();
    return false;
  }

 private:
  QtWindow& window_;
};

}  // namespace

// font_ is declared before units_ and so is ready when the units are measured from it. The
// description is kept by reference and must outlive the window.
QtWindow::QtWindow(const ui::WindowDescription& description, WindowRuntime& runtime,
                   std::function<void(std::string_view)> standardAction, QWidget* owner, bool modal)
    : description_(description),
      runtime_(runtime),
      standardAction_(std::move(standardAction)),
      font_(pinnedFont(description.font, description.font)),
      units_(font_),
      modal_(modal) {
  // Menus need a main window, whose client area is a separate central widget. Without menus a
  // dialog serves as both top level and client. The owner becomes the parent of a dialog only; a
  // main window just uses it for placing.
  if (description.hasMenus()) {
    mainWindow_ = new MainFrame(*this);
    client_ = new QWidget(mainWindow_);
    mainWindow_->setCentralWidget(client_);
    top_ = mainWindow_;
    top_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  } else {
    auto* dialog = new DialogFrame(*this, owner);
    top_ = client_ = dialog;
    top_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  }
  top_->setObjectName(toQt(description.name));
  top_->setFont(font_);
  setTitle(description.title);
  if (modal) top_->setWindowModality(Qt::ApplicationModal);
  // This layout size in pixels is the zero point from which clientResized() measures growth.
  baseClient_ = QSize(units_.x(description.width), units_.y(description.height));
  const bool resizable = mainWindow_ && description.resizable;
  if (resizable)
    client_->setMinimumSize(baseClient_);
  else
    client_->setFixedSize(baseClient_);
  build();
  // Measured after build(), because controls can add a menu bar through menuBar() and the frame
  // must have room for it above the client area.
  if (mainWindow_) {
    mainWindow_->adjustSize();
    // The layout size is the smallest; a window that may not grow keeps it.
    if (resizable) {
      mainWindow_->setMinimumSize(mainWindow_->sizeHint());
      mainWindow_->resize(mainWindow_->sizeHint());
      client_->installEventFilter(new ResizeHook(*this, client_));
    } else {
      mainWindow_->setFixedSize(mainWindow_->sizeHint());
    }
  }
  place(owner);

  // Has to be in place before show(): hidden_ starts true, and the first Show event is what clears
  // it.
  top_->installEventFilter(new VisibilityHook(*this, top_));
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    for (const QueuedEvent& q : queue_)
      if (q.event.event == event::Timer) return;  // ticks do not pile up
    raise(event::Timer, 0, 0, {});
  });
  // Stores the interval only, as the window still counts as hidden; the countdown begins once it
  // is shown.
  setTimer(description.timer);
}

// Order matters: the controls go while their parent widget still exists, and last to first,
// because a tab's destructor calls the sheet created before it. top_ is a guarded pointer, null if
// Qt has already deleted the widget.
QtWindow::~QtWindow() {
  timer_.stop();
  if (top_) {
    top_->hide();
    // No widget may call back into a control while the window is taken down.
    for (QObject* child : top_->findChildren<QObject*>()) child->blockSignals(true);
  }
  while (!controls_.empty()) controls_.pop_back();
  delete top_;
}

void QtWindow::build() {
  // controls_ fills in layout order, and a control looking up another by name while being created
  // finds only earlier ones. A tab must therefore follow its sheet.
  for (const ui::ControlDescription& d : description_.controls)
    if (auto control = createControl(d, *this)) controls_.push_back(std::move(control));
  // A second pass, so that windowBuilt() runs when all controls exist. Geometry is recorded after
  // it as the base for later resizing; controls that neither move nor grow are left out.
  for (auto& control : controls_) {
    control->windowBuilt();
    const ui::ControlDescription& d = control->description();
    if (d.move == ui::Share{} && d.grow == ui::Share{}) continue;
    for (QWidget* w : control->placedWidgets()) followers_.push_back({w, w->geometry(), d.move, d.grow});
  }
}

void QtWindow::clientResized() {
  const int dw = std::max(0, client_->width() - baseClient_.width());
  const int dh = std::max(0, client_->height() - baseClient_.height());
  // Edges move, so that neighbours sharing an edge keep their gap exactly.
  auto shift = [](double share, int extra) { return int(std::lround(share * extra)); };
  // Each position is computed from the base, not from the last one, so rounding errors do not add
  // up. With dw 101, a control at left 10, width 50, move 0.5 and grow 0.5 gets left 10 + 51 = 61
  // and right 60 + 101 = 161, thus width 100. A neighbour at left 60 with move 1 also lands on
  // 161.
  for (const Follower& f : followers_) {
    // The pointer turns null when a control's widget has been deleted, for example by destroy().
    if (!f.widget) continue;
    int left = f.base.left() + shift(f.move.width, dw);
    int top = f.base.top() + shift(f.move.height, dh);
    // QRect::right() is left + width - 1, so 1 is added to get the true edge; the same holds for
    // bottom().
    int right = f.base.right() + 1 + shift(f.move.width + f.grow.width, dw);
    int bottom = f.base.bottom() + 1 + shift(f.move.height + f.grow.height, dh);
    f.widget->setGeometry(left, top, right - left, bottom - top);
  }
}

// While maximized, size() would give the screen-filling size, so the geometry to which the window
// would be restored is used.
QSize QtWindow::normalSize() const {
  if (!top_) return {};
  return top_->isMaximized() ? top_->normalGeometry().size() : top_->size();
}

bool QtWindow::maximized() const { return top_ && top_->isMaximized(); }

void QtWindow::resizeTo(QSize size, bool maximized) {
  if (!mainWindow_ || !description_.resizable) return;
  if (size.isValid()) {
    // A size kept from a larger screen is fitted to this one.
    QSize fitted = size;
    if (QScreen* screen = QGuiApplication::primaryScreen()) fitted = fitted.boundedTo(screen->availableGeometry().size());
    // The minimum is applied last and wins over the screen limit. A stored 3000 x 2000 on a screen
    // with 1920 x 1040 available becomes 1920 x 1040, unless the layout needs more.
    mainWindow_->resize(fitted.expandedTo(mainWindow_->minimumSize()));
  }
  // Centred before maximizing, so that restoring the window later brings it back to a sensible
  // position. An invalid size skips the resize but not this.
  place(nullptr);
  if (maximized) mainWindow_->setWindowState(mainWindow_->windowState() | Qt::WindowMaximized);
}

// Centres over a visible owner, otherwise on the primary screen's available area.
void QtWindow::place(QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  QRect frame = top_->frameGeometry();
  top_->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// All or nothing: count, kind and, for text, exact size are checked for every slot before anything
// is stored, so a mismatch leaves the window unchanged.
bool QtWindow::bind(std::vector<Binding> bindings) {
  const std::vector<ui::BindSlot> wanted = description_.bindSlots();
  if (wanted.size() != bindings.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const Binding& b = bindings[i];
    bool match = false;
    switch (wanted[i].kind) {
      case ui::BindKind::Text: match = b.kind() == Binding::Kind::Text && b.size() == std::size_t(wanted[i].size); break;
      case ui::BindKind::Byte: match = b.kind() == Binding::Kind::Byte; break;
      case ui::BindKind::Short: match = b.kind() == Binding::Kind::Short; break;
      case ui::BindKind::Long: match = b.kind() == Binding::Kind::Long; break;
      case ui::BindKind::List: match = b.kind() == Binding::Kind::List; break;
    }
    if (!match) return false;
  }
  bindings_ = std::move(bindings);
  // Views the member, not the parameter that was just moved from. Each control takes as many
  // bindings as its description lists, so controls_ and bindSlots() must run in the same order.
  // With counts 2, 0, 1 the first control gets bindings 0 and 1, the third gets 2.
  std::span<const Binding> rest(bindings_);
  for (auto& control : controls_) {
    size_t count = control->description().binds.size();
    if (count == 0) continue;
    control->bind(rest.first(count));
    rest = rest.subspan(count);
  }
  for (auto& control : controls_) control->refresh();
  return true;
}

void QtWindow::show() {
  top_->show();
  top_->raise();
  top_->activateWindow();
}

Control* QtWindow::control(int number) const {
  if (number <= 0) return nullptr;
  for (const auto& control : controls_)
    if (control->number() == number) return control.get();
  return nullptr;
}

// controls(5, 0) finds only number 5, controls(5, 8) finds 5 to 8, and controls(5, 3) finds none.
// Controls without a positive number are left out even when all are asked for.
std::vector<Control*> QtWindow::controls(int first, int last) const {
  std::vector<Control*> found;
  if (last == 0) last = first;  // a last before first is an empty range
  for (const auto& control : controls_) {
    int n = control->number();
    if (n > 0 && (first == kAllControls || (n >= first && n <= last))) found.push_back(control.get());
  }
  return found;
}

Control* QtWindow::controlNamed(std::string_view name) const {
  for (const auto& control : controls_)
    if (control->description().name == name) return control.get();
  return nullptr;
}

void QtWindow::destroy(int number) {
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    if ((*it)->number() != number) continue;
    // Keeps the widget from raising events while its control is being removed.
    if (QWidget* w = (*it)->widget()) w->blockSignals(true);
    controls_.erase(it);
    return;
  }
}

// Does nothing unless `sheet` is an existing sheet. A control already using `number` is replaced.
void QtWindow::createTab(int number, int sheet) {
  Control* owner = control(sheet);
  if (!owner || owner->description().kind != ui::ControlKind::Sheet) return;
  destroy(number);
  // A list, because its elements keep their address as more are added, so references to earlier
  // descriptions stay valid.
  ui::ControlDescription& d = addedDescriptions_.emplace_back();
  d.kind = ui::ControlKind::Tab;
  d.number = number;
  d.name = "Tab" + std::to_string(number);
  // The new tab finds its sheet by this name through controlNamed().
  d.parent = owner->description().name;
  auto tab = createControl(d, *this);
  // The tab starts hidden and has to be shown explicitly.
  tab->setVisible(false);
  controls_.push_back(std::move(tab));
}

void QtWindow::setTitle(std::string_view text) {
  title_ = std::string(text);
  top_->setWindowTitle(title_.empty() ? QCoreApplication::applicationName() : toQt(title_));
}

void QtWindow::setTimer(int hundredths) {
  timerHundredths_ = hundredths > 0 ? hundredths : 0;
  // Stopped first because runTimer() leaves a running timer alone; a new interval thus starts from
  // its full length.
  timer_.stop();
  runTimer();
}

void QtWindow::runTimer() {
  if (timerHundredths_ == 0 || hidden_ || minimized_)
    timer_.stop();
  else if (!timer_.isActive())  // a running one keeps its countdown
    timer_.start(timerHundredths_ * 10);
}

void QtWindow::visibilityChanged(bool hidden, bool minimized) {
  hidden_ = hidden;
  minimized_ = minimized;
  runTimer();
}

// Only appends; the default action travels with the event and is not run here.
void QtWindow::raise(int event, int control, int key, std::function<void()> defaultAction) {
  queue_.push_back(QueuedEvent{LoopEvent{event, control}, key, std::move(defaultAction)});
}

QMenuBar* QtWindow::menuBar() { return mainWindow_ ? mainWindow_->menuBar() : nullptr; }

void QtWindow::standardAction(std::string_view action) { standardAction_(action); }

// Stops at the first control, in layout order, that gives a reason, so the user sees one message
// at a time. An empty reason means the entry is readable.
bool QtWindow::everyEntryReadable() {
  for (const auto& control : controls_) {
    const std::string why = control->unreadable();
    if (why.empty()) continue;
    runtime_.messageBox(why, title_, MessageIcon::Exclamation, ButtonOk);
    control->select(0, 0);
    // The whole text selected: what is typed next replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(control->widget())) edit->selectAll();
    return false;
  }
  return true;
}

void QtWindow::closeRequested() { raise(event::CloseWindow, 0, 0, {}); }

void QtWindow::activationChanged(bool active) {
  // Repeated reports of the same state queue nothing. active_ starts false, so the first event is
  // a GainFocus.
  if (active == active_) return;
  active_ = active;
  raise(active ? event::GainFocus : event::LoseFocus, 0, 0, {});
}

}  // namespace quillet::runtime::qt
