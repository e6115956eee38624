// The menu bar: menus, items with mnemonics and "\t" key names, and the
// items' shortcuts, which act from any control of the window.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>

#include "runtime/events.h"
#include "runtime/qt/control_kinds.h"

namespace quillet::runtime::qt {
namespace {

// An item's action holds its text without the key name, which is what
// screen readers say; the menu draws the key name as the layout wrote it
// ("Ctrl N"), or the key of an item without one.
constexpr const char* kKeyName = "keyName";

// Shows an action's kKeyName property in the place where QMenu would show the shortcut.
class KeyNameMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    // The base call must come first: it fills option->text with the action's text and, where there
    // is a shortcut, a tab and the key sequence. "&New\tCtrl+N" is then cut at the tab and becomes
    // "&New\tCtrl N" if the property holds "Ctrl N". Without a key name the base text stands.
    QMenu::initStyleOption(option, action);
    const QString keyName = action ? action->property(kKeyName).toString() : QString();
    if (keyName.isEmpty()) return;
    if (qsizetype tab = option->text.indexOf(QLatin1Char('\t')); tab >= 0) option->text.truncate(tab);
    option->text += QLatin1Char('\t') + keyName;
  }
};

class MenuControl : public Control {
 public:
  MenuControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    QMenu* parentMenu = menuOf(host, d.parent);
    // A parent name that is empty or names no menu puts the menu on the bar. A parent menu has to
    // be built before its submenus, since menuOf finds it through controlNamed.
    menu_ = new KeyNameMenu(toQt(d.text), parentMenu ? static_cast<QWidget*>(parentMenu) : host.menuBar());
    if (parentMenu)
      parentMenu->addMenu(menu_);
    else
      host.menuBar()->addMenu(menu_);
    menu_->setObjectName(toQt(d.name));
    menu_->setFont(controlFont());
  }

  QMenu* menu() const { return menu_; }
  // menuAction() is the menu's entry in the bar or parent menu. Calling setVisible on the QMenu
  // itself would open it as a popup instead.
  void setEnabled(bool enabled) override { menu_->menuAction()->setEnabled(enabled); }
  void setVisible(bool visible) override { menu_->menuAction()->setVisible(visible); }
  std::string caption() const override { return fromQt(menu_->title()); }
  void setCaption(std::string_view text) override { menu_->setTitle(toQt(text)); }

  static QMenu* menuOf(ControlHost& host, const std::string& name) {
    if (name.empty()) return nullptr;
    auto* menu = dynamic_cast<MenuControl*>(host.controlNamed(name));
    return menu ? menu->menu() : nullptr;
  }

 private:
  // Owned by its Qt parent, the parent menu or the menu bar, so the control does not delete it.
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
    // A standard action replaces the event, so such an item raises no Accepted. An item with
    // neither an action nor a positive number does nothing.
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
  // Keeps the whole text for caption() and splits it at the first tab: "&Open\tCtrl O" gives the
  // action the text "&Open" and the key name "Ctrl O". Text without a tab empties the property,
  // and the menu goes back to showing the shortcut.
  void setCaption(std::string_view text) override {
    caption_ = std::string(text);
    QString shown = toQt(text);
    qsizetype tab = shown.indexOf(QLatin1Char('\t'));
    action_->setProperty(kKeyName, tab >= 0 ? shown.mid(tab + 1) : QString());
    action_->setText(tab >= 0 ? shown.left(tab) : shown);
  }

 private:
  QAction* action_;
  std::string caption_;
};

class SeparatorControl : public Control {
 public:
  SeparatorControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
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
