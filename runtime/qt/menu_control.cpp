// The menu bar: menus, items with mnemonics, and the items' shortcuts,
// which act from any control of the window. Qt draws every shortcut beside
// its item in the platform's one form ("Ctrl+N"); a key name a caption
// carries after a tab is not drawn, so no item shows another form.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "runtime/events.h"
#include "runtime/qt/control_kinds.h"

namespace quillet::runtime::qt {
namespace {

// Wraps a QMenu, which hangs under another menu or, when its parent name finds no menu, directly
// on the menu bar. The parent is looked up during construction, so it must be created before its
// children.
class MenuControl : public Control {
 public:
  MenuControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    QMenu* parentMenu = menuOf(host, d.parent);
    // The Qt parent given here owns the QMenu; the control keeps a plain pointer and deletes
    // nothing.
    menu_ = new QMenu(toQt(d.text), parentMenu ? static_cast<QWidget*>(parentMenu) : host.menuBar());
    if (parentMenu)
      parentMenu->addMenu(menu_);
    else
      host.menuBar()->addMenu(menu_);
    menu_->setObjectName(toQt(d.name));
    menu_->setFont(controlFont());
  }

  QMenu* menu() const { return menu_; }
  // A QMenu is the popup itself. Its entry in the bar or in the parent menu is the menuAction(),
  // so enabling and hiding go through that.
  void setEnabled(bool enabled) override { menu_->menuAction()->setEnabled(enabled); }
  void setVisible(bool visible) override { menu_->menuAction()->setVisible(visible); }
  std::string caption() const override { return fromQt(menu_->title()); }
  void setCaption(std::string_view text) override { menu_->setTitle(toQt(text)); }

  // Gives null for an empty name, an unknown name and a control that is not a menu; callers treat
  // the three alike.
  static QMenu* menuOf(ControlHost& host, const std::string& name) {
    if (name.empty()) return nullptr;
    auto* menu = dynamic_cast<MenuControl*>(host.controlNamed(name));
    return menu ? menu->menu() : nullptr;
  }

 private:
  QMenu* menu_;
};

class ItemControl : public Control {
 public:
  ItemControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    QMenu* menu = MenuControl::menuOf(host, d.parent);
    action_ = menu ? menu->addAction(QString()) : host.menuBar()->addAction(QString());
    setCaption(d.text);
    action_->setObjectName(toQt(d.name));
    action_->setProperty("controlNumber", d.number);
    if (!d.shortcut.empty()) {
      action_->setShortcut(QKeySequence::fromString(toQt(d.shortcut)));
      action_->setShortcutContext(Qt::WindowShortcut);
      host.topLevel()->addAction(action_);
    }
    // A named standard action wins over the accepted event. An item with neither an action nor a
    // positive number does nothing when chosen. The host is captured by reference and must outlive
    // the action.
    QObject::connect(action_, &QAction::triggered, [this, &host] {
      if (!description().action.empty())
        host.standardAction(description().action);
      else if (number() > 0)
        raise(event::Accepted);
    });
  }

  void setEnabled(bool enabled) override { action_->setEnabled(enabled); }
  void setVisible(bool visible) override { action_->setVisible(visible); }
  std::string caption() const override { return caption_; }
  // The whole text is kept for caption(), while Qt gets the part before the tab: "&New\tCtrl+N" is
  // shown as "&New" but read back complete.
  void setCaption(std::string_view text) override {
    caption_ = std::string(text);
    QString shown = toQt(text);
    if (qsizetype tab = shown.indexOf(QLatin1Char('\t')); tab >= 0) shown.truncate(tab);
    action_->setText(shown);
  }

 private:
  QAction* action_;
  std::string caption_;
};

class SeparatorControl : public Control {
 public:
  SeparatorControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    // Without a parent menu no separator is added, not even to the bar.
    if (QMenu* menu = MenuControl::menuOf(host, d.parent)) menu->addSeparator();
  }
};

}  // namespace

std::unique_ptr<Control> makeMenu(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<MenuControl>(d, host);
}
std::unique_ptr<Control> makeMenuItem(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<ItemControl>(d, host);
}
std::unique_ptr<Control> makeSeparator(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<SeparatorControl>(d, host);
}

}  // namespace quillet::runtime::qt
