/*
 * Lets a widget answer accessibility queries with a role stored in one of its dynamic properties.
 * setAccessibleRole() sets the property; when Qt asks for the widget's interface, the factory
 * reads it and creates a RoleInterface, or returns null for widgets without one so that Qt looks
 * elsewhere.
 */
#include "runtime/qt/accessible_role.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

namespace quillet::runtime::qt {
namespace {

constexpr const char* kRoleProperty = "accessibleRole";

class RoleInterface : public QAccessibleWidget {
 public:
  RoleInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // The base class reports a plain widget's state, so the checked state has to come from the
    // button itself.
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
      state.checkable = button->isCheckable();
      state.checked = button->isChecked();
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (role() == QAccessible::RadioButton || role() == QAccessible::Button) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
      // click() emits the button's usual signals, so the program reacts as it does to a mouse
      // click.
      button->click();
      return;
    }
    // A click region: the press a mouse would give it.
    const QPointF centre = QRectF(widget()->rect()).center();
    // sendEvent() delivers the event before it returns, so it can live on the stack. Only a press
    // is sent, without a release.
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(), &press);
  }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  QVariant role = widget->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new RoleInterface(widget, QAccessible::Role(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  // The static's initializer runs on the first call only, so the factory is installed once.
  static const bool installed = [] {
    QAccessible::installFactory(roleFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRoleProperty, int(role));
}

}  // namespace quillet::runtime::qt
