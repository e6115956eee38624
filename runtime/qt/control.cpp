/*
 * Gives the controls their common behaviour: place() puts a widget at a rectangle converted from
 * dialog units, and focus changes become events for the host. For a numbered control, place() also
 * installs a FocusHook, which calls entered() or left(), and these go on to the host through
 * raise(). A derived class hands its widget to place(); while there is no widget, selecting,
 * enabling and showing do nothing.
 */
#include "runtime/qt/control.h"

#include <QApplication>
#include <QFocusEvent>

#include "runtime/events.h"

namespace quillet::runtime::qt {
namespace {

// Tells the control when the user (or the program) moves the focus into it
// or out of it. The focus going away and coming back with the whole window,
// or with a pop-up, is neither.
class FocusHook : public QObject {
 public:
  explicit FocusHook(Control& control) : control_(control) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (event->type() == QEvent::FocusIn)
      control_.entered();
    else
      control_.left();
    // False lets the widget handle the event as well; the hook only watches.
    return false;
  }

 private:
  Control& control_;
};

}  // namespace

QString toQt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

QString spokenText(std::string_view caption) {
  QString text = toQt(caption);
  if (qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) text.truncate(tab);
  QString spoken;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skipping the "&" and copying what follows turns "Save && Exit" into "Save & Exit"; a single
    // "&" at the very end is kept.
    if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;  // "&&" keeps one
    spoken += text.at(i);
  }
  // The first trim exposes a colon that has blanks after it, the second removes blanks that stood
  // before it.
  spoken = spoken.trimmed();
  if (spoken.endsWith(QLatin1Char(':'))) spoken.chop(1);
  return spoken.trimmed();
}

std::vector<QWidget*> Control::placedWidgets() const {
  if (!widget_) return {};
  return {widget_.data()};
}

Control::Control(const ui::ControlDescription& description, ControlHost& host)
    : host_(host), description_(description) {}

// The QPointer is null here when a Qt parent has already deleted the widget, so it is not deleted
// twice.
Control::~Control() { delete widget_.data(); }

// Only the span is kept, so the array behind it must stay alive while the control uses it.
void Control::bind(std::span<const Binding> bindings) { bindings_ = bindings; }

void Control::place(QWidget* widget) {
  widget_ = widget;
  const DialogUnits& du = host_.units();
  // The font must be set before the size hint is asked for, since the natural size depends on it.
  widget->setFont(controlFont());
  QSize natural = widget->sizeHint();
  int width = description_.width ? du.x(*description_.width) : natural.width();
  int height = description_.height ? du.y(*description_.height) : natural.height();
  widget->setGeometry(du.x(description_.x), du.y(description_.y), width, height);
  widget->setObjectName(toQt(description_.name.empty() ? "control" + std::to_string(number())
                                                       : description_.name));
  widget->setProperty("controlNumber", number());
  if (!description_.access.empty())
    widget->setAccessibleName(toQt(description_.access));
  else if (!description_.tip.empty())
    widget->setAccessibleName(toQt(description_.tip));
  // Without a positive number there is no hook, so focus changes raise no events.
  if (number() > 0) {
    focusHook_ = std::make_unique<FocusHook>(*this);
    widget->installEventFilter(focusHook_.get());
  }
}

QFont Control::controlFont() const {
  return pinnedFont(description_.font, host_.description().font);
}

void Control::entered() { raise(event::Selected); }

void Control::left() {
  if (edited()) raise(event::Accepted);
}

void Control::select(std::int32_t, std::int32_t) {
  QWidget* w = widget();
  if (!w) return;
  // This reason passes the hook's filter, so a focus change that really happens raises Selected
  // there.
  w->setFocus(Qt::OtherFocusReason);
  // An inactive window takes the focus without telling the control.
  if (QApplication::focusWidget() != w && !w->isAncestorOf(QApplication::focusWidget()))
    raise(event::Selected);
}

void Control::setEnabled(bool enabled) {
  if (QWidget* w = widget()) w->setEnabled(enabled);
}

void Control::setVisible(bool visible) {
  if (QWidget* w = widget()) w->setVisible(visible);
}

}  // namespace quillet::runtime::qt
