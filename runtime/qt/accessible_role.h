// Roles told to screen readers for widgets that look like one thing and are
// another: icon tool buttons that are the radios of the letter bar, the
// group that holds them, the click region over the logo.
#pragma once

#include <QAccessible>

class QWidget;

namespace quillet::runtime::qt {

// Makes `widget` report `role` (with its checked state, and a press action
// for buttons and click regions). Call before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace quillet::runtime::qt
