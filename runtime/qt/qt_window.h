// An open window of the Qt runtime: its top-level widget built from the
// window description, its controls by number, its bound variables, its
// timer and the queue of its events.
#pragma once

#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/qt/control.h"
#include "runtime/window_runtime.h"

class QMainWindow;

namespace quillet::runtime::qt {

struct QueuedEvent {
  LoopEvent event;
  int key = 0;
  std::function<void()> defaultAction;
};

class QtWindow : public ControlHost {
 public:
  // Builds the window (not yet shown). `runtime` shows its message boxes,
  // `standardAction` runs the menus' standard actions ("helpcontents");
  // `owner` is the window it opens over, null for the first one; `modal`
  // makes it block the others.
  QtWindow(const ui::WindowDescription& description, WindowRuntime& runtime,
           std::function<void(std::string_view)> standardAction, QWidget* owner, bool modal);
  ~QtWindow() override;

  // Binds the variables in layout order; false when they do not match.
  bool bind(std::vector<Binding> bindings);
  void show();

  Control* control(int number) const;
  // Controls numbered first..last (first 0: all), in layout order.
  std::vector<Control*> controls(int first, int last) const;
  void destroy(int number);
  void createTab(int number, int sheet);

  // The window's caption. A window without one still names the program to
  // the desktop (WM_NAME, the task bar, screen readers).
  const std::string& title() const { return title_; }
  void setTitle(std::string_view text);

  int timer() const { return timerHundredths_; }
  void setTimer(int hundredths);
  bool modal() const { return modal_; }

  // The event queue; see QtRuntime::eventLoopPass.
  std::deque<QueuedEvent>& queue() { return queue_; }
  bool ended = false;

  // ControlHost
  void raise(int event, int control, int key, std::function<void()> defaultAction) override;
  const DialogUnits& units() const override { return units_; }
  QWidget* client() const override { return client_; }
  QWidget* topLevel() const override { return top_; }
  QMenuBar* menuBar() override;
  QFont windowFont() const override { return font_; }
  const ui::WindowDescription& description() const override { return description_; }
  Control* controlNamed(std::string_view name) const override;
  void standardAction(std::string_view action) override;
  bool everyEntryReadable() override;

  // Window events coming from the top-level widget.
  void closeRequested();
  void activationChanged(bool active);
  // The top-level widget was shown, hidden or minimized: the timer runs
  // only while the window can be seen.
  void visibilityChanged(bool hidden, bool minimized);
  // The timer is counting down (not while the window is hidden or minimized).
  bool timerRunning() const { return timer_.isActive(); }
  // The client area took a new size: controls follow by their move= and grow=.
  void clientResized();

  // The size of a resizable window: in pixels, without the maximized state.
  QSize normalSize() const;
  bool maximized() const;
  // Gives a resizable window a size (never below its layout size), maximized or not.
  void resizeTo(QSize size, bool maximized);

 private:
  struct Follower {
    QPointer<QWidget> widget;
    QRect base;  // at the layout size
    ui::Share move, grow;
  };

  void build();
  // Starts the timer when it is set and the window can be seen, stops it otherwise.
  void runTimer();
  void place(QWidget* owner);

  const ui::WindowDescription& description_;
  WindowRuntime& runtime_;
  std::function<void(std::string_view)> standardAction_;
  QFont font_;
  DialogUnits units_;
  QPointer<QWidget> top_;
  QMainWindow* mainWindow_ = nullptr;
  QWidget* client_ = nullptr;
  bool modal_;
  std::string title_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::list<ui::ControlDescription> addedDescriptions_;
  std::vector<Binding> bindings_;
  std::vector<Follower> followers_;
  QSize baseClient_;
  std::deque<QueuedEvent> queue_;
  QTimer timer_;
  int timerHundredths_ = 0;
  bool hidden_ = true;  // not shown yet, or hidden
  bool minimized_ = false;
  bool active_ = false;
};

}  // namespace quillet::runtime::qt
