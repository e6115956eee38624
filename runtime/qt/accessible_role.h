// Roles told to screen readers for widgets that look like one thing and are
// another: icon tool buttons that are the radios of the letter bar, the
// group that holds them, the logo and the click region over it, and combo
// boxes, which Qt's own interface names by their text.
#pragma once

#include <QAccessible>

class QWidget;

namespace quillet::runtime::qt {

// Makes `widget` report `role` (with its checked state, and a press action
// for buttons, click regions and animations, a show-menu action for combo
// boxes). Call before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Makes `widget` (of `role`) invisible to screen readers: for a picture that
// another control already stands for.
void setAccessibleHidden(QWidget* widget, QAccessible::Role role);

}  // namespace quillet::runtime::qt
