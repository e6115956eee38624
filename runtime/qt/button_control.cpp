// Push buttons: with a caption, or with an icon only and a tip. The
// window's default button is pressed by Enter, as is a button that has the
// focus.
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>

#include "runtime/events.h"
#include "runtime/qt/control_kinds.h"
#include "runtime/qt/icon_store.h"

namespace quillet::runtime::qt {
namespace {

// Enter presses the button that has the focus, as Space does; elsewhere in
// a dialog it presses the described default button.
class PushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

  // An icon button draws its disabled form for the palette it has now.
  void setProgramIcon(std::string file) {
    iconFile_ = std::move(file);
    setIcon(programIcon(iconFile_, palette()));
  }

 protected:
  void changeEvent(QEvent* event) override {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !iconFile_.empty()) setIcon(programIcon(iconFile_, palette()));
  }

  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isDefault() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }

 private:
  std::string iconFile_;
};

class ButtonControl : public Control {
 public:
  ButtonControl(const ui::ControlDescription& d, ControlHost& host) : Control(d, host) {
    button_ = new PushButton(host.client());
    if (!d.icon.empty()) {
      button_->setProgramIcon(d.icon);
    } else {
      button_->setText(toQt(d.text));
    }
    // The tip names the key of the same command; the spoken name is the
    // tip's words alone.
    QString tip = toQt(d.tip);
    if (!d.tipKey.empty())
      tip += QStringLiteral(" (%1)").arg(QKeySequence::fromString(toQt(d.tipKey)).toString(QKeySequence::NativeText));
    button_->setToolTip(tip);
    // Only the described default button answers Enter.
    button_->setAutoDefault(false);
    button_->setDefault(d.isDefault);
    QObject::connect(button_, &QPushButton::clicked, [this] {
      if (description().isDefault && !host_.everyEntryReadable()) return;
      raise(event::Accepted);
    });
    place(button_);
    if (!d.icon.empty()) {
      int side = std::min(button_->width(), button_->height()) - 6;
      button_->setIconSize(QSize(side, side));
    }
  }

  std::string caption() const override { return fromQt(button_->text()); }
  void setCaption(std::string_view text) override { button_->setText(toQt(text)); }
  std::string image() const override { return description().icon; }

 private:
  PushButton* button_;
};

}  // namespace

std::unique_ptr<Control> makeButton(const ui::ControlDescription& d, ControlHost& host) {
  return std::make_unique<ButtonControl>(d, host);
}

}  // namespace quillet::runtime::qt
