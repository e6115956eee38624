// A Qt runtime with one of the program's windows open, bound to variables
// owned by the fixture, and helpers to act on it as the user does.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/control_numbers.h"
#include "runtime/events.h"
#include "runtime/ordered_list.h"
#include "runtime/qt/qt_runtime.h"

namespace quillet::runtime::qt::testing {

struct Row {
  char text[50];  // a whole list key
};

// The variables the main window's controls are bound to.
struct MainWindowVariables {
  std::int16_t tab = 0;
  std::int32_t letter = 0;
  OrderedList<Row> cards{[](const Row& r) { return std::string(r.text, sizeof r.text); }};
  OrderedList<Row> categories{[](const Row& r) { return std::string(r.text, sizeof r.text); }};
  std::array<char, 30> lastName{}, company{};
  std::array<char, 20> firstName{};
  std::uint8_t listByCompany = 0;
  std::array<char, 15> category{};
  std::array<char, 400> contents{};
  std::array<char, 200> phones{};

  MainWindowVariables();
  std::vector<Binding> bindings();
  void addRow(OrderedList<Row>& list, std::string_view text);
};

class QtWindowTest : public ::testing::Test {
 protected:
  void openMain();
  void TearDown() override;

  // The next queued event; fails the test when none is waiting.
  LoopEvent next();
  // Every queued event, delivered in order.
  std::vector<LoopEvent> drain();
  // Delivers events until one of `kind` arrives (others are dropped).
  LoopEvent nextOf(int kind);

  QWidget* widget(int control) const { return runtime.controlWidget(control); }
  template <typename W>
  W* widgetNamed(const char* name) const {
    return runtime.windowWidget()->findChild<W*>(QString::fromLatin1(name));
  }
  void activate();
  void saveScreenshot(QWidget* widget, const std::string& name);

  QtRuntime runtime;
  MainWindowVariables vars;
};

// The main window open and active, its start-up events delivered.
class MainWindowOpen : public QtWindowTest {
 protected:
  void SetUp() override { openMain(); }
};

}  // namespace quillet::runtime::qt::testing
