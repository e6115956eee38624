/*
 * Keeps a role as a dynamic property on the widget, and a factory reads it back when Qt asks for
 * the widget's accessible interface. Setting a role also installs the factory, once for the whole
 * program. Widgets without the property are left to Qt's own interfaces. The interface holds no
 * state of its own: checked, editable and hidden are read from the live widget on each query, and
 * named actions become a click, a popup or a mouse press.
 */
#include "runtime/qt/accessible_role.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

namespace quillet::runtime::qt {
namespace {

constexpr const char* kRoleProperty = "accessibleRole";
constexpr const char* kHiddenProperty = "accessibleHidden";

class RoleInterface : public QAccessibleWidget {
 public:
  RoleInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
      state.checkable = button->isCheckable();
      state.checked = button->isChecked();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget())) state.editable = combo->isEditable();
    if (widget()->property(kHiddenProperty).toBool()) state.invisible = true;
    return state;
  }

  // A combo box is named by its prompt and tells its text as its value;
  // Qt's own interface on Linux says the text as the name.
  QString text(QAccessible::Text kind) const override {
    if (auto* combo = qobject_cast<QComboBox*>(widget()); combo && kind == QAccessible::Value)
      return combo->currentText();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (role() == QAccessible::ComboBox) names.prepend(showMenuAction());
    // Prepending puts the press first, ahead of what Qt lists by itself.
    if (pressed()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (auto* combo = qobject_cast<QComboBox*>(widget()); combo && name == showMenuAction()) {
      combo->showPopup();
      return;
    }
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
      // A click through the button runs the handlers a real click would, and does nothing while
      // the button is disabled.
      button->click();
      return;
    }
    // A click region: the press a mouse would give it.
    const QPointF centre = QRectF(widget()->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent, not posted: the event lives on the stack and must be handled before this returns. No
    // release follows.
    QCoreApplication::sendEvent(widget(), &press);
  }

 private:
  // Goes by the role given, not the widget's class, so a plain widget with the Animation role
  // offers a press too.
  bool pressed() const {
    const QAccessible::Role r = role();
    return r == QAccessible::RadioButton || r == QAccessible::Button || r == QAccessible::Animation;
  }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  QVariant role = widget->property(kRoleProperty);
  // Null passes the widget on to the next factory.
  if (!role.isValid()) return nullptr;
  return new RoleInterface(widget, QAccessible::Role(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  static const bool installed = [] {
    QAccessible::installFactory(roleFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRoleProperty, int(role));
}

void setAccessibleHidden(QWidget* widget, QAccessible::Role role) {
  // Only RoleInterface reads this mark, so a role must be set as well.
  widget->setProperty(kHiddenProperty, true);
  setAccessibleRole(widget, role);
}

}  // namespace quillet::runtime::qt
