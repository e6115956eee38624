/*
 * Drives a real main window for the tests: it supplies the variables bound to the controls, opens
 * and activates the window, and reads the events the runtime queues. openMain must come before the
 * helpers that need a window, and it leaves the queue empty so that a test sees only what it
 * causes itself. TearDown closes whatever is still open.
 */
#include "window_fixture.h"

#include <QDir>
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstring>

#include "base/fixed_text.h"

namespace quillet::runtime::qt::testing {

MainWindowVariables::MainWindowVariables() {
  // Fixed-length texts are padded with spaces, not ended by a zero; the literal 30 must not exceed
  // the size of either field.
  for (auto* field : {lastName.data(), company.data()}) std::memset(field, ' ', 30);
  std::memset(firstName.data(), ' ', firstName.size());
  std::memset(category.data(), ' ', category.size());
  std::memset(contents.data(), ' ', contents.size());
  std::memset(phones.data(), ' ', phones.size());
}

std::vector<Binding> MainWindowVariables::bindings() {
  // Several bindings hold the addresses of members, so this object must stay in place while the
  // window is open.
  return {Binding::shortNumber(&tab),    Binding::longNumber(&letter), Binding::list(&cards),
          Binding::text(lastName),       Binding::text(firstName),     Binding::text(company),
          Binding::byte(&listByCompany), Binding::text(category),      Binding::list(&categories),
          Binding::text(contents),       Binding::text(phones)};
}

void MainWindowVariables::addRow(OrderedList<Row>& list, std::string_view text) {
  // The text goes into the list's buffer first, because add() takes the new row from there.
  base::assignFixed(list.buffer().text, text);
  list.add();
}

void QtWindowTest::openMain() {
  runtime.initialise();
  ASSERT_TRUE(runtime.openWindow(kWindowDescription, kMainWindow, vars.bindings()));
  activate();
  drain();
}

void QtWindowTest::TearDown() {
  while (runtime.windowWidget()) runtime.closeWindow();
}

void QtWindowTest::activate() {
  QWidget* window = runtime.windowWidget();
  window->activateWindow();
  // The platform activates asynchronously; wait for it, never for a fixed time.
  ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
}

LoopEvent QtWindowTest::next() {
  LoopEvent event;
  // An empty queue is reported as a failure, and a default event is returned instead of running a
  // pass with nothing queued.
  if (runtime.queuedEvents() == 0) {
    ADD_FAILURE() << "no event waiting";
    return event;
  }
  EXPECT_TRUE(runtime.eventLoopPass(event));
  return event;
}

std::vector<LoopEvent> QtWindowTest::drain() {
  std::vector<LoopEvent> events;
  LoopEvent event;
  while (runtime.queuedEvents() > 0 && runtime.eventLoopPass(event)) events.push_back(event);
  return events;
}

// Events of other kinds met on the way are discarded: with kinds 1, 2, 3 queued, nextOf(2) leaves
// only 3.
LoopEvent QtWindowTest::nextOf(int kind) {
  while (runtime.queuedEvents() > 0) {
    LoopEvent event = next();
    if (event.event == kind) return event;
  }
  ADD_FAILURE() << "no event " << kind << " waiting";
  return {};
}

void QtWindowTest::saveScreenshot(QWidget* widget, const std::string& name) {
  QDir().mkpath(QStringLiteral(QUILLET_SCREENSHOT_DIR));
  // The directory macro must be a string literal, since it is joined to "/" at compile time.
  QString path = QStringLiteral(QUILLET_SCREENSHOT_DIR "/") + QString::fromStdString(name) + ".png";
  EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

}  // namespace quillet::runtime::qt::testing
