// One control of an open window: the adaptation of a described control to
// its Qt widget. A control shows its bound variables on refresh and writes
// them on store; it reports what the user does through its host.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binding.h"
#include "runtime/qt/dialog_units.h"
#include "ui/window_description.h"

class QMenuBar;

namespace quillet::runtime {
class ListSource;
}

namespace quillet::runtime::qt {

class Control;

// What a control needs from the window it lives in.
class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // Queues `event` of `control` with key code `key`. `defaultAction`, when
  // given, runs at the start of the pass after the event was delivered,
  // unless the handler suppresses it.
  virtual void raise(int event, int control, int key = 0, std::function<void()> defaultAction = {}) = 0;

  virtual const DialogUnits& units() const = 0;
  virtual QWidget* client() const = 0;
  virtual QWidget* topLevel() const = 0;
  virtual QMenuBar* menuBar() = 0;  // made on first use
  virtual QFont windowFont() const = 0;
  virtual const ui::WindowDescription& description() const = 0;

  // The control named `name` created before the one asking, or null.
  virtual Control* controlNamed(std::string_view name) const = 0;

  // Runs a menu item's standard action ("helpcontents", "helpsearch").
  virtual void standardAction(std::string_view action) = 0;

  // Before the default button acts: false, after telling the user and
  // putting the focus there, when a control holds text that cannot be read.
  virtual bool everyEntryReadable() = 0;
};

class Control {
 public:
  Control(const ui::ControlDescription& description, ControlHost& host);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int number() const { return description_.number; }
  const ui::ControlDescription& description() const { return description_; }

  // The widget placed in the window, or null (menu items, tabs, groups).
  virtual QWidget* widget() const { return widget_; }
  // Every widget the control laid out at its described rectangle; they
  // follow a window that grows as the description's move= and grow= say.
  virtual std::vector<QWidget*> placedWidgets() const;

  // Takes the control's bindings, as many as its description lists.
  virtual void bind(std::span<const Binding> bindings);

  virtual void refresh() {}
  virtual void store() {}
  // True when the user changed the control since it was last refreshed or stored.
  virtual bool edited() const { return false; }
  // Why the typed text cannot be stored (to tell the user), or an empty text.
  virtual std::string unreadable() const { return {}; }

  virtual std::int32_t choice() const { return 0; }
  virtual void select(std::int32_t start, std::int32_t end);

  virtual void setEnabled(bool enabled);
  virtual void setVisible(bool visible);

  virtual std::string caption() const { return {}; }
  virtual void setCaption(std::string_view) {}
  virtual std::string image() const { return {}; }
  virtual void setImage(std::string_view) {}
  virtual void setListSource(const ListSource*) {}
  virtual std::int32_t selectionStart() const { return 0; }
  virtual std::int32_t selectionEnd() const { return -1; }

  // Called once every control of the window exists.
  virtual void windowBuilt() {}

  // The focus moved into the control: its got-focus event.
  virtual void entered();
  // The focus left the control: an edited control reports its change.
  virtual void left();

 protected:
  // Places `widget` as the control's widget at its described rectangle
  // (natural sizes taken from the widget), with the focus hook installed.
  void place(QWidget* widget);
  QFont controlFont() const;
  void raise(int event, int key = 0, std::function<void()> defaultAction = {}) {
    host_.raise(event, number(), key, std::move(defaultAction));
  }

  ControlHost& host_;
  std::span<const Binding> bindings_;

 private:
  const ui::ControlDescription& description_;
  QPointer<QWidget> widget_;
  std::unique_ptr<QObject> focusHook_;
};

// Builds the control for `description`; null for a kind this runtime
// does not know.
std::unique_ptr<Control> createControl(const ui::ControlDescription& description, ControlHost& host);

// Text shown for `text` with Qt's conventions: "&" mnemonics kept.
QString toQt(std::string_view text);
std::string fromQt(const QString& text);

// What a screen reader says for a caption or prompt: without the "&" of its
// mnemonic, the key name after a tab and a closing colon ("&Last Name:" is
// "Last Name", "&New\tCtrl+N" is "New").
QString spokenText(std::string_view caption);

}  // namespace quillet::runtime::qt
